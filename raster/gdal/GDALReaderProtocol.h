#pragma once
// What the program and its GDAL reader say over the reader's socket. Every message is a
// header (kind, payload size) and its payload, in the byte order of the machine, since
// both ends are built from one tree. The reader parses hostile files and may have been
// taken over, so the program believes nothing it sends beyond what was asked for: each
// kind has a size cap, rows come in the size asked for, and every field is checked
// against what is left of its message.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "GDALDescription.h"
#include "platform/Exceptions.h"

namespace bowmend::gdal::protocol {

constexpr std::uint32_t Magic = 0x44524d42;  // "BMRD"
constexpr std::uint32_t Version = 1;

enum class TKind : std::uint32_t {
    // From the reader.
    Hello = 1,        // Magic, Version: sent first, unasked
    Driver = 2,       // the GDAL driver that took the file, before it opens it
    Description = 3,  // the answer to Open
    Names = 4,        // the answer to List
    Rows = 5,         // the answer to Read: the samples, nothing else
    Failure = 6,      // the answer to anything: a TFailure and the message
    // From the program.
    Open = 16,  // a dataset name
    List = 17,  // a dataset name
    Read = 18,  // band, first row, rows
};

struct THeader {
    std::uint32_t Kind = 0;
    std::uint32_t Reserved = 0;
    std::uint64_t Size = 0;
};
static_assert(sizeof(THeader) == 16);

// The most the program takes of each kind, rows aside.
constexpr std::uint64_t MaxRequestBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t MaxDescriptionBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t MaxNamesBytes = std::uint64_t{16} << 20;
constexpr std::uint64_t MaxFailureBytes = std::uint64_t{64} << 10;
constexpr std::uint64_t MaxDriverBytes = 64;

// The exception class a failure is raised as on the program's side.
enum class TFailure : std::uint32_t { InvalidGraphic = 1, OpenError = 2, NotFound = 3, Other = 4 };

// A message that breaks the protocol.
class EGarbled : public Exception {
    using Exception::Exception;
};

class TWriter {
public:
    void U32(std::uint32_t value);
    void I32(std::int32_t value);
    void F64(double value);
    void Text(const std::string& text);
    void Optional(const std::optional<double>& value);
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

private:
    void Raw(const void* data, std::size_t bytes);
    std::vector<std::uint8_t> FBytes;
};

// Reads a message's payload; every read past its end raises EGarbled.
class TReader {
public:
    explicit TReader(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}
    std::uint32_t U32();
    std::int32_t I32();
    double F64();
    std::string Text();
    std::optional<double> Optional();
    // A count of items each at least itemBytes long: no more than the rest can hold.
    std::size_t Count(std::size_t itemBytes);
    // Raises EGarbled when bytes are left over.
    void End() const;

private:
    void Raw(void* data, std::size_t bytes);
    std::span<const std::uint8_t> FBytes;
    std::size_t FAt = 0;
};

void Put(TWriter& out, const TGdalDescription& description);
// Raises EGarbled for anything a reader could not have meant: a size, band count or
// type out of range, band information that does not match the bands.
TGdalDescription GetDescription(TReader& in);

void Put(TWriter& out, const std::vector<TGdalDataset>& datasets);
std::vector<TGdalDataset> GetDatasets(TReader& in);

struct TReadRequest {
    int Band = 0, Y = 0, Rows = 0;
};
void Put(TWriter& out, const TReadRequest& request);
TReadRequest GetReadRequest(TReader& in);

}  // namespace bowmend::gdal::protocol
