/*
 * Starts a reader process, checks its greeting, then sends it requests and takes the answers. Ask
 * writes a header and a payload; Answer and AnswerRows both go through NextHeader, which absorbs
 * driver announcements, raises reported failures and checks kind and size before a payload is
 * read. A reader that ends during a transfer surfaces as EHelperEnded, which Lost turns into an
 * error about the file, naming the format last announced. Answers carry no request number, so they
 * must be taken in the order asked.
 */
#include "GDALReaderClient.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/HelperPath.h"
#include "platform/HelperProcess.h"
#include "platform/InputFile.h"

namespace bowmend::gdal {

namespace p = protocol;

namespace {

// Loading GDAL and its libraries takes a while on a busy machine; no file is read yet.
constexpr std::chrono::milliseconds StartingTime = std::chrono::minutes(1);

std::string Program() {
    return FindHelper(
        {BOWMEND_READER_NAME, "BOWMEND_GDAL_READER", "bowmend", BOWMEND_READER_INSTALLED});
}

// The format as users know it, from the driver the reader announced.
std::string FormatOf(const std::string& driver) {
    if (driver == "GTiff") return "GeoTIFF";
    if (driver == "PNG" || driver == "netCDF") return driver;
    if (driver == "HDF4" || driver == "HDF4Image") return "HDF4";
    if (driver == "HDF5" || driver == "HDF5Image") return "HDF5";
    return "GDAL";
}

// Worded to follow the reader's name in Lost. SIGKILL is sent to a process rather than caused by a
// bad memory access, so it reads as killed and other signals as crashed. An Unknown end drops out
// of the switch to the last line.
std::string HowItEnded(const EHelperEnded& ended) {
    using TWay = EHelperEnded::TWay;
    const std::string code = std::to_string(ended.Code);
    switch (ended.Way) {
        case TWay::Signal:
            return (ended.Code == SIGKILL ? "was killed on this file (signal "
                                          : "crashed on this file (signal ") +
                   code + ")";
        case TWay::ExitStatus:
            return "failed on this file (exit status " + code + ")";
        case TWay::Stalled:
            return ended.what() + std::string(" on this file and was stopped");
        case TWay::GivenUp:
            return "answered nonsense on this file (" + std::string(ended.what()) + ")";
        case TWay::Unknown:
            break;
    }
    return "ended on this file without an answer";
}

}  // namespace

TReaderClient::TReaderClient(const TGdalReaderOptions& options) {
    const std::string program = Program();
    const char* keepErrors = std::getenv("BOWMEND_GDAL_READER_STDERR");
    // The reader compares the process id passed here with its parent's and leaves if they differ.
    // The wait for the greeting is the longer of the two times: a Patience of 10 seconds still
    // allows a minute, and the default of 5 minutes stays.
    FProcess = std::make_unique<THelperProcess>(
        program, std::vector<std::string>{"--serve", std::to_string(::getpid())},
        std::max(options.Patience, StartingTime), keepErrors && *keepErrors);
    std::vector<std::uint8_t> hello;
    try {
        // The greeting is two 32-bit numbers, magic and version, hence 8 bytes.
        hello = Answer(p::TKind::Hello, 8);
    } catch (const EInvalidGraphic& e) {
        // Lost and Garbled blame the file, which is wrong while starting, so the error becomes a
        // plain Exception about the program.
        throw Exception("The GDAL reader " + program + " did not start: " + e.what());
    }
    p::TReader in(hello);
    const std::uint32_t magic = in.U32(), version = in.U32();
    if (magic != p::Magic || version != p::Version)
        throw Exception("The GDAL reader " + program + " is of another version of Bowmend");
    // From here on the caller's own limit holds, even where it is shorter than the starting time.
    FProcess->SetPatience(options.Patience);
}

// Defined here because the header only declares THelperProcess, and unique_ptr needs the whole
// type to delete it.
TReaderClient::~TReaderClient() = default;

std::string TReaderClient::Reader() const { return "the " + FormatOf(FDriver) + " reader"; }

void TReaderClient::Lost(const EHelperEnded& ended) {
    throw EInvalidGraphic(Reader() + " " + HowItEnded(ended));
}

// Goes through GiveUp and Lost so that a broken protocol is reported like any other end of the
// reader. As this is declared noreturn, GiveUp must leave by an exception.
void TReaderClient::Garbled(const std::string& why) {
    try {
        FProcess->GiveUp(why);
    } catch (const EHelperEnded& ended) {
        Lost(ended);
    }
}

// Does not wait for the answer, so a caller may have several requests under way, as ReadPixels
// does with two.
void TReaderClient::Ask(p::TKind kind, const std::vector<std::uint8_t>& payload) {
    const p::THeader header{static_cast<std::uint32_t>(kind), 0, payload.size()};
    try {
        FProcess->Send(&header, sizeof header);
        FProcess->Send(payload.data(), payload.size());
    } catch (const EHelperEnded& ended) {
        Lost(ended);
    }
}

// Allocates the full size before a byte arrives, so callers must have checked it against a limit
// first.
std::vector<std::uint8_t> TReaderClient::Payload(std::uint64_t size) {
    std::vector<std::uint8_t> payload(size);
    try {
        FProcess->Receive(payload.data(), payload.size());
    } catch (const EHelperEnded& ended) {
        Lost(ended);
    }
    return payload;
}

void TReaderClient::RaiseFailure(std::uint64_t size) {
    if (size > p::MaxFailureBytes) Garbled("a failure of " + std::to_string(size) + " bytes");
    const std::vector<std::uint8_t> payload = Payload(size);
    p::TReader in(payload);
    std::uint32_t kind = 0;
    std::string message;
    try {
        kind = in.U32();
        message = in.Text();
        in.End();
    } catch (const p::EGarbled& e) {
        Garbled(e.what());
    }
    switch (static_cast<p::TFailure>(kind)) {
        case p::TFailure::InvalidGraphic:
            throw EInvalidGraphic(message);
        case p::TFailure::OpenError:
            throw EFOpenError(message);
        case p::TFailure::NotFound:
            throw EFileNotFound(message);
        case p::TFailure::Other:
            throw Exception(message);
    }
    // Reached only for a kind that none of the cases knows, since each of them throws.
    Garbled("a failure of kind " + std::to_string(kind));
}

p::THeader TReaderClient::NextHeader(p::TKind expected, std::uint64_t cap) {
    for (;;) {
        p::THeader header;
        try {
            FProcess->Receive(&header, sizeof header);
        } catch (const EHelperEnded& ended) {
            Lost(ended);
        }
        const auto kind = static_cast<p::TKind>(header.Kind);
        // Comes before the check of the expected kind, because a failure may stand in for any
        // answer.
        if (kind == p::TKind::Failure) RaiseFailure(header.Size);
        // The reader may announce a likely driver and then the identified one; the later name
        // replaces the earlier, and the wait goes on. An announcement over the limit falls through
        // and is refused as an unexpected kind.
        if (kind == p::TKind::Driver && header.Size <= p::MaxDriverBytes) {
            const auto name = Payload(header.Size);
            FDriver.assign(name.begin(), name.end());
            continue;
        }
        if (kind != expected)
            Garbled("a message of kind " + std::to_string(header.Kind) + " where " +
                    std::to_string(static_cast<std::uint32_t>(expected)) + " was due");
        if (header.Size > cap)
            Garbled("a message of " + std::to_string(header.Size) + " bytes where at most " +
                    std::to_string(cap) + " were due");
        return header;
    }
}

std::vector<std::uint8_t> TReaderClient::Answer(p::TKind kind, std::uint64_t cap) {
    return Payload(NextHeader(kind, cap).Size);
}

void TReaderClient::AnswerRows(std::span<std::uint8_t> out) {
    // The cap stops too many bytes and the next check too few: for 4096 bytes asked, 4097 fails
    // here and 4095 below. The rows are then received straight into out, which may be partly
    // filled if the reader ends midway.
    const p::THeader header = NextHeader(p::TKind::Rows, out.size());
    if (header.Size != out.size())
        Garbled(std::to_string(header.Size) + " bytes of rows where " + std::to_string(out.size()) +
                " were asked for");
    try {
        FProcess->Receive(out.data(), out.size());
    } catch (const EHelperEnded& ended) {
        Lost(ended);
    }
}

}  // namespace bowmend::gdal
