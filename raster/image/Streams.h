#pragma once
// Byte streams the image readers work on: a file opened for reading, or bytes in memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bowmend {

class TInputFile;

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to count bytes; returns how many were read (fewer only at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::uint64_t Size() const = 0;
    virtual std::uint64_t Position() const = 0;
    virtual void Seek(std::uint64_t position) = 0;

    std::uint64_t Remaining() const;
    // Reads exactly count bytes or raises EReadError ("Stream read error").
    void ReadBuffer(void* buffer, std::size_t count);
    // The bytes from position to the end.
    std::vector<std::uint8_t> ReadRest();
};

// Reads a span it does not own.
class TMemoryStream : public TStream {
public:
    explicit TMemoryStream(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}
    std::size_t Read(void* buffer, std::size_t count) override;
    std::uint64_t Size() const override { return FBytes.size(); }
    std::uint64_t Position() const override { return FPosition; }
    void Seek(std::uint64_t position) override;

private:
    std::span<const std::uint8_t> FBytes;
    std::size_t FPosition = 0;
};

class TFileStream : public TStream {
public:
    // Raises EFOpenError when the file cannot be opened for reading.
    explicit TFileStream(const std::string& fileName);
    // The input already open, from its start.
    explicit TFileStream(const TInputFile& file);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::uint64_t Size() const override { return FSize; }
    std::uint64_t Position() const override { return FPosition; }
    void Seek(std::uint64_t position) override;

private:
    int FHandle = -1;
    std::uint64_t FSize = 0;
    std::uint64_t FPosition = 0;
};

}  // namespace bowmend
