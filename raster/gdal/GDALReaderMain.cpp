// bowmend-gdal-reader: opens a GDAL dataset for the program and sends what it holds
// over descriptor 3 (GDALReaderProtocol.h). Every file the program reads through GDAL
// is parsed here, in a process of its own, so that a driver that crashes or hangs on a
// hostile file fails that file only. It serves one program, then ends.

#include <cpl_conv.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "GDALConfinement.h"
#include "GDALFileGuard.h"
#include "GDALLibraries.h"
#include "GDALNames.h"
#include "GDALOpenDataset.h"
#include "GDALReaderFaults.h"
#include "GDALReaderProtocol.h"
#include "GDALSession.h"
#include "platform/InputFile.h"

namespace {

using namespace bowmend;
using namespace bowmend::gdal;
namespace p = protocol;

constexpr int Socket = 3;

// The program went away: nothing is left to do.
[[noreturn]] void Leave() { ::_exit(0); }

void SendAll(const void* data, std::size_t bytes) {
    const auto* at = static_cast<const char*>(data);
    while (bytes > 0) {
        const auto n = ::send(Socket, at, bytes, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Leave();
        at += n;
        bytes -= static_cast<std::size_t>(n);
    }
}

// False when the program closed its end before the first byte.
bool ReceiveAll(void* data, std::size_t bytes) {
    auto* at = static_cast<char*>(data);
    const std::size_t wanted = bytes;
    while (bytes > 0) {
        const auto n = ::recv(Socket, at, bytes, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 && bytes == wanted) return false;
        if (n <= 0) Leave();
        at += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

void Send(p::TKind kind, const void* data, std::size_t bytes) {
    const p::THeader header{static_cast<std::uint32_t>(kind), 0, bytes};
    SendAll(&header, sizeof header);
    SendAll(data, bytes);
}

void Send(p::TKind kind, const p::TWriter& out) {
    Send(kind, out.Bytes().data(), out.Bytes().size());
}

void SendFailure(p::TFailure kind, const std::string& message) {
    p::TWriter out;
    out.U32(static_cast<std::uint32_t>(kind));
    out.Text(message.substr(0, p::MaxFailureBytes / 2));
    Send(p::TKind::Failure, out);
}

// A message the program would refuse is refused here, with the reason.
void SendCapped(p::TKind kind, const p::TWriter& out, std::uint64_t cap, const char* what) {
    if (out.Bytes().size() > cap)
        throw EInvalidGraphic(std::string("The file's ") + what + " take more than " +
                              std::to_string(cap >> 20) + " MiB");
    Send(kind, out);
}

class TServer {
public:
    void Serve(p::TKind kind, const std::vector<std::uint8_t>& payload) {
        p::TReader in(payload);
        if (kind == p::TKind::Open) return Open(in.Text());
        if (kind == p::TKind::List) return List(in.Text());
        if (kind == p::TKind::Read) return Read(p::GetReadRequest(in));
        throw Exception("An unknown request");
    }

private:
    // Before identifying, which can run a driver on the file and crash in it.
    void AnnounceDriver(const std::string& name) {
        Announce(LikelyDriver(name));
        if (const std::string driver = IdentifyDriver(name); !driver.empty()) Announce(driver);
    }

    void Announce(const std::string& driver) {
        Send(p::TKind::Driver, driver.data(),
             std::min<std::size_t>(driver.size(), p::MaxDriverBytes));
    }

    void Open(const std::string& name) {
        FDataset.reset();
        FName = name;
        Name(name);
        Guarded([&] {
            AnnounceDriver(name);
            Fault(TFaultStage::Open, FName);
            FDataset = std::make_unique<TOpenDataset>(name, StorageCheck(name));
        });
        p::TWriter out;
        p::Put(out, FDataset->Description());
        SendCapped(p::TKind::Description, out, p::MaxDescriptionBytes, "description and metadata");
    }

    void List(const std::string& name) {
        Name(name);
        std::vector<TGdalDataset> datasets;
        Guarded([&] {
            AnnounceDriver(name);
            Fault(TFaultStage::Open, name);
            datasets = ListSubdatasets(name, StorageCheck(name));
        });
        p::TWriter out;
        p::Put(out, datasets);
        SendCapped(p::TKind::Names, out, p::MaxNamesBytes, "dataset names");
    }

    void Read(const p::TReadRequest& request) {
        if (!FDataset) throw Exception("Rows were asked for before a dataset was opened");
        Fault(TFaultStage::Read, FName);
        FRows.resize(FDataset->RowBytes() * std::size_t(std::max(request.Rows, 0)));
        Guarded([&] { FDataset->ReadRows(request.Band, request.Y, request.Rows, FRows.data()); });
        Send(p::TKind::Rows, FRows.data(), FRows.size());
    }

    // A reader serves one file: the first one named is all it may ever read.
    void Name(const std::string& name) {
        FNamed = NamedFiles(name);
        if (!FConfined && !TurnedOff(TDefence::Confinement, name)) ConfineTo(FNamed);
        FConfined = true;
    }

    static TStorageCheck StorageCheck(const std::string& name) {
        return TurnedOff(TDefence::StorageCheck, name) ? TStorageCheck::Off : TStorageCheck::On;
    }

    // Whatever the work made of it, a dataset that reached outside its file is refused.
    template <class TWork>
    void Guarded(const TWork& work) {
        guard::TScope scope(FNamed);
        try {
            work();
        } catch (...) {
            RefuseIfOutside(scope.End());
            throw;
        }
        RefuseIfOutside(scope.End());
    }

    static void RefuseIfOutside(const std::string& refused) {
        if (!refused.empty()) throw EInvalidGraphic(guard::OutsideMessage(refused));
    }

    std::unique_ptr<TOpenDataset> FDataset;
    std::string FName;
    std::vector<std::string> FNamed;  // the files the dataset may be read from
    bool FConfined = false;
    std::vector<std::uint8_t> FRows;
};

void Answer(TServer& server, p::TKind kind, const std::vector<std::uint8_t>& payload) {
    try {
        server.Serve(kind, payload);
    } catch (const EFileNotFound& e) {
        SendFailure(p::TFailure::NotFound, e.what());
    } catch (const EFOpenError& e) {
        SendFailure(p::TFailure::OpenError, e.what());
    } catch (const EInvalidGraphic& e) {
        SendFailure(p::TFailure::InvalidGraphic, e.what());
    } catch (const std::exception& e) {
        SendFailure(p::TFailure::Other, e.what());
    }
}

// Ends with the program that started it, leaves no core file in the user's folder.
void Settle(const char* parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (std::to_string(::getppid()) != parent) Leave();
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

// Only the named file is read: no side files beside it.
void KeepToTheFile() {
    CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
    CPLSetConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", "EMPTY_DIR");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--serve") != 0) {
        std::fputs("bowmend-gdal-reader reads GDAL datasets for Bowmend; it is not run by hand\n",
                   stderr);
        return 2;
    }
    Settle(argv[2]);
    // Rows go out in strips of megabytes: a larger buffer, where the system allows one,
    // saves the two processes a switch every few hundred kilobytes.
    const int sendBuffer = 8 << 20;
    ::setsockopt(Socket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    const std::uint32_t hello[] = {p::Magic, p::Version};
    Send(p::TKind::Hello, hello, sizeof hello);
    KeepToTheFile();
    LoadLibrariesAhead();
    TServer server;
    for (;;) {
        p::THeader header;
        if (!ReceiveAll(&header, sizeof header)) Leave();
        if (header.Size > p::MaxRequestBytes) Leave();
        std::vector<std::uint8_t> payload(header.Size);
        if (!ReceiveAll(payload.data(), payload.size()) && !payload.empty()) Leave();
        Answer(server, static_cast<p::TKind>(header.Kind), payload);
    }
}
