// Where the layer's bytes come from and go to: a file read in blocks or bytes in
// memory, and the atomic writer, so a failed encoding never leaves a truncated file.

#include <algorithm>
#include <cerrno>
#include <exception>

#include "IJLCodec.h"
#include "platform/AtomicFile.h"
#include "platform/InputFile.h"

namespace bowmend {

namespace {

constexpr std::size_t InputBufferSize = std::size_t{64} << 10;
constexpr std::size_t OutputBufferSize = std::size_t{256} << 10;
// libjpeg-turbo decodes Huffman data on a fast path while it holds 512 bytes or more for
// each block of a unit, and that path takes a bad code for a zero without a word. Bytes
// handed over in pieces below that go through the path that says so, on every file.
constexpr std::uint64_t PieceSize = DCTSIZE2 * 8 - 1;

// Both sources count the real bytes they hand to libjpeg, a piece at a time.
struct TCountedSource {
    jpeg_source_mgr Pub;  // first, so that cinfo->src leads back here
    std::uint64_t Delivered;
    const JOCTET* Rest;  // what was read and not yet handed over
    std::uint64_t RestSize;
};

struct TFileSource {
    TCountedSource Counted;  // first, as above
    int Handle;
    JOCTET* Buffer;
};

struct TMemorySource {
    TCountedSource Counted;  // first, as above
    const JOCTET* Data;
    std::uint64_t Size;
    JOCTET EndMarker[2];
};

struct TFileDestination {
    jpeg_destination_mgr Pub;  // first, so that cinfo->dest leads back here
    TAtomicFileWriter* File;
    JOCTET* Buffer;
    char Reason[JMSG_LENGTH_MAX];
};

void InitSource(j_decompress_ptr) {}

// Data that ends early reads as if it ended with an end marker: the rows decoded so
// far are kept and libjpeg fills in the rest.
void SupplyEndMarker(j_decompress_ptr cinfo, JOCTET* marker) {
    WARNMS(cinfo, JWRN_JPEG_EOF);
    marker[0] = 0xFF;
    marker[1] = JPEG_EOI;
    cinfo->src->next_input_byte = marker;
    cinfo->src->bytes_in_buffer = 2;
}

// The next piece of what was read; false when all of it was handed over.
bool HandOverPiece(TCountedSource& source) {
    if (source.RestSize == 0) return false;
    const std::uint64_t n = std::min(source.RestSize, PieceSize);
    source.Pub.next_input_byte = source.Rest;
    source.Pub.bytes_in_buffer = static_cast<std::size_t>(n);
    source.Rest += n;
    source.RestSize -= n;
    source.Delivered += n;
    return true;
}

boolean FillFromFile(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<TFileSource*>(cinfo->src);
    if (HandOverPiece(source->Counted)) return TRUE;
    // Read at the offset reached, so that other handles on the same open file never
    // move this one's place.
    const long long n =
        ReadFileAt(source->Handle, source->Buffer, InputBufferSize, source->Counted.Delivered);
    if (n < 0) ERREXIT(cinfo, JERR_FILE_READ);
    if (n == 0) {
        SupplyEndMarker(cinfo, source->Buffer);
        return TRUE;
    }
    source->Counted.Rest = source->Buffer;
    source->Counted.RestSize = static_cast<std::uint64_t>(n);
    HandOverPiece(source->Counted);
    return TRUE;
}

// All the bytes are there from the first call on; once handed over, every later call is
// the end of the data.
boolean FillFromMemory(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<TMemorySource*>(cinfo->src);
    if (HandOverPiece(source->Counted)) return TRUE;
    if (source->Counted.Delivered == source->Size) {
        SupplyEndMarker(cinfo, source->EndMarker);
        return TRUE;
    }
    source->Counted.Rest = source->Data;
    source->Counted.RestSize = source->Size;
    HandOverPiece(source->Counted);
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr& pub = *cinfo->src;
    while (static_cast<unsigned long>(count) > pub.bytes_in_buffer) {
        count -= static_cast<long>(pub.bytes_in_buffer);
        (*pub.fill_input_buffer)(cinfo);
    }
    pub.next_input_byte += count;
    pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// Exceptions must not cross libjpeg's C frames; they end the coding with their text.
void WriteOut(j_compress_ptr cinfo, std::size_t bytes) noexcept {
    auto* destination = reinterpret_cast<TFileDestination*>(cinfo->dest);
    const char* failure = nullptr;
    try {
        destination->File->Write(destination->Buffer, bytes);
    } catch (const std::exception& e) {
        CopyReason(destination->Reason, sizeof destination->Reason, e.what());
        failure = destination->Reason;
    } catch (...) {
        failure = "the file could not be written";
    }
    if (failure != nullptr)
        FailJpeg(reinterpret_cast<j_common_ptr>(cinfo), JpegWriteFailed, failure);
}

void InitDestination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<TFileDestination*>(cinfo->dest);
    destination->Pub.next_output_byte = destination->Buffer;
    destination->Pub.free_in_buffer = OutputBufferSize;
}

boolean EmptyOutput(j_compress_ptr cinfo) {
    WriteOut(cinfo, OutputBufferSize);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    const std::size_t used = OutputBufferSize - cinfo->dest->free_in_buffer;
    if (used > 0) WriteOut(cinfo, used);
}

template <typename T>
T* AllocatePermanent(j_common_ptr cinfo, std::size_t bytes) {
    return static_cast<T*>((*cinfo->mem->alloc_small)(cinfo, JPOOL_PERMANENT, bytes));
}

}  // namespace

namespace {

void InitCounted(TCountedSource& source, boolean (*fill)(j_decompress_ptr)) {
    source.Pub.init_source = InitSource;
    source.Pub.fill_input_buffer = fill;
    source.Pub.skip_input_data = SkipInput;
    source.Pub.resync_to_restart = jpeg_resync_to_restart;
    source.Pub.term_source = TermSource;
    source.Pub.next_input_byte = nullptr;
    source.Pub.bytes_in_buffer = 0;
    source.Delivered = 0;
    source.Rest = nullptr;
    source.RestSize = 0;
}

}  // namespace

void AttachFileSource(j_decompress_ptr cinfo, int handle) {
    const auto common = reinterpret_cast<j_common_ptr>(cinfo);
    auto* source = AllocatePermanent<TFileSource>(common, sizeof(TFileSource));
    source->Buffer = AllocatePermanent<JOCTET>(common, InputBufferSize);
    source->Handle = handle;
    InitCounted(source->Counted, FillFromFile);
    cinfo->src = &source->Counted.Pub;
}

void AttachMemorySource(j_decompress_ptr cinfo, const std::uint8_t* data, std::uint64_t size) {
    const auto common = reinterpret_cast<j_common_ptr>(cinfo);
    auto* source = AllocatePermanent<TMemorySource>(common, sizeof(TMemorySource));
    source->Data = data;
    source->Size = size;
    InitCounted(source->Counted, FillFromMemory);
    cinfo->src = &source->Counted.Pub;
}

std::uint64_t BytesConsumed(j_decompress_ptr cinfo) {
    const auto* source = reinterpret_cast<const TCountedSource*>(cinfo->src);
    // Off by the two bytes of a made-up end marker at most.
    const std::uint64_t waiting = source->Pub.bytes_in_buffer;
    return source->Delivered > waiting ? source->Delivered - waiting : 0;
}

void AttachFileDestination(j_compress_ptr cinfo, TAtomicFileWriter& file) {
    const auto common = reinterpret_cast<j_common_ptr>(cinfo);
    auto* destination = AllocatePermanent<TFileDestination>(common, sizeof(TFileDestination));
    destination->Buffer = AllocatePermanent<JOCTET>(common, OutputBufferSize);
    destination->File = &file;
    destination->Pub.init_destination = InitDestination;
    destination->Pub.empty_output_buffer = EmptyOutput;
    destination->Pub.term_destination = TermDestination;
    cinfo->dest = &destination->Pub;
}

}  // namespace bowmend
