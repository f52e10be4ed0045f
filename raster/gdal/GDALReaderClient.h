#pragma once
// The program's side of a conversation with a GDAL reader (GDALReaderProtocol.h): the
// reader started, its answers checked against what was asked, and whatever happens to
// it told as a fault of the file ("the HDF4 reader crashed on this file (signal 11)").

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "GDALReaderProtocol.h"

namespace bowmend {

class THelperProcess;
class EHelperEnded;

struct TGdalReaderOptions {
    // How long the reader may go without a byte of its answer before it is given up.
    std::chrono::milliseconds Patience = std::chrono::minutes(5);
};

namespace gdal {

class TReaderClient {
public:
    // Raises Exception when the reader cannot be found or started.
    explicit TReaderClient(const TGdalReaderOptions& options);
    ~TReaderClient();
    TReaderClient(const TReaderClient&) = delete;
    TReaderClient& operator=(const TReaderClient&) = delete;

    void Ask(protocol::TKind kind, const std::vector<std::uint8_t>& payload);
    // The payload of the next answer, which must be of kind and at most cap bytes; a
    // failure is raised as the reader's exception. Raises EInvalidGraphic, in terms of
    // the file, when the reader dies, stalls or breaks the protocol.
    std::vector<std::uint8_t> Answer(protocol::TKind kind, std::uint64_t cap);
    // Rows into out, which must be exactly their size.
    void AnswerRows(std::span<std::uint8_t> out);
    // Raises EInvalidGraphic for a message that broke the protocol.
    [[noreturn]] void Garbled(const std::string& why);

private:
    protocol::THeader NextHeader(protocol::TKind expected, std::uint64_t cap);
    std::vector<std::uint8_t> Payload(std::uint64_t size);
    [[noreturn]] void RaiseFailure(std::uint64_t size);
    [[noreturn]] void Lost(const EHelperEnded& ended);
    std::string Reader() const;

    std::unique_ptr<THelperProcess> FProcess;
    std::string FDriver;  // as the reader announced it
};

}  // namespace gdal
}  // namespace bowmend
