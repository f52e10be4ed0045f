#include "GDALReaderFaults.h"

#ifdef BOWMEND_READER_FAULTS

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "GDALReaderProtocol.h"

namespace bowmend::gdal {

namespace {

namespace p = protocol;

[[noreturn]] void Idle() {
    for (;;) ::pause();
}

void SendHeader(p::TKind kind, std::uint64_t size) {
    const p::THeader header{static_cast<std::uint32_t>(kind), 0, size};
    (void)::send(3, &header, sizeof header, MSG_NOSIGNAL);
}

// A description the protocol allows, of an image the program must not allocate.
void SendHugeDescription() {
    TGdalDescription d;
    d.Width = d.Height = 0x7fffffff;
    d.Bands = 64;
    d.BandInfo.resize(64);
    p::TWriter out;
    p::Put(out, d);
    SendHeader(p::TKind::Description, out.Bytes().size());
    (void)::send(3, out.Bytes().data(), out.Bytes().size(), MSG_NOSIGNAL);
}

[[noreturn]] void Make(std::string_view fault) {
    if (fault == "crash") {
        ::signal(SIGSEGV, SIG_DFL);
        ::raise(SIGSEGV);
    }
    if (fault == "exit") ::_exit(3);
    if (fault == "huge") SendHeader(p::TKind::Description, std::uint64_t{1} << 40);
    if (fault == "short") SendHeader(p::TKind::Rows, 1);
    if (fault == "lie") SendHugeDescription();
    if (fault == "close") ::close(3);
    Idle();
}

// Reads the file BOWMEND_READER_PEEK names past every guard of the libraries' open
// calls, as code a hostile file had taken over would: ends with status 4 if it can.
void Peek() {
    const char* path = std::getenv("BOWMEND_READER_PEEK");
    const long handle = path ? ::syscall(SYS_openat, AT_FDCWD, path, O_RDONLY) : -1;
    char byte = 0;
    if (handle >= 0 && ::read(static_cast<int>(handle), &byte, 1) == 1) ::_exit(4);
}

// The fault BOWMEND_READER_FAULT names for this stage and dataset; empty for none.
std::string_view FaultFor(TFaultStage stage, const std::string& name) {
    const char* setting = std::getenv("BOWMEND_READER_FAULT");
    if (!setting) return {};
    const std::string_view text = setting;
    const auto at = text.find('@'), colon = text.find(':');
    if (at == std::string_view::npos || colon == std::string_view::npos || colon < at) return {};
    const std::string_view where = text.substr(at + 1, colon - at - 1);
    const std::string_view mark = text.substr(colon + 1);
    if (where != (stage == TFaultStage::Open ? "open" : "read")) return {};
    if (name.find(mark) == std::string::npos) return {};
    return text.substr(0, at);
}

}  // namespace

void Fault(TFaultStage stage, const std::string& name) {
    const std::string_view fault = FaultFor(stage, name);
    if (fault.empty() || fault == "unchecked" || fault == "guard-alone") return;
    if (fault == "peek") return Peek();
    Make(fault);
}

bool TurnedOff(TDefence defence, const std::string& name) {
    const std::string_view fault = FaultFor(TFaultStage::Open, name);
    return fault == "guard-alone" || (fault == "unchecked" && defence == TDefence::StorageCheck);
}

}  // namespace bowmend::gdal

#else

namespace bowmend::gdal {

void Fault(TFaultStage, const std::string&) {}

bool TurnedOff(TDefence, const std::string&) { return false; }

}  // namespace bowmend::gdal

#endif
