// Where the layer's bytes come from and go to: a file read in blocks, and the
// atomic writer, so a failed encoding never leaves a truncated file behind.

#include <fcntl.h>

#include <cerrno>

#include "AtomicFile.h"
#include "IJLCodec.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <string>
#else
#include <unistd.h>
#endif

namespace bowmend {

namespace {

// 65536 bytes, the most one FillInput call reads.
constexpr std::size_t InputBufferSize = std::size_t{64} << 10;
constexpr std::size_t OutputBufferSize = std::size_t{256} << 10;

// Lives in libjpeg's permanent pool as raw memory: no constructor or destructor runs, so the
// fields must stay plain. The handle is borrowed.
struct TFileSource {
    jpeg_source_mgr Pub;  // first, so that cinfo->src leads back here
    int Handle;
    JOCTET* Buffer;
};

// Pooled like TFileSource. File is a borrowed pointer, and the writer must outlive the
// compression.
struct TFileDestination {
    jpeg_destination_mgr Pub;  // first, so that cinfo->dest leads back here
    TAtomicFileWriter* File;
    JOCTET* Buffer;
};

// Returns the bytes read, 0 at the end of the file or a negative number on failure. A read
// interrupted by a signal is repeated, and a short read is passed on as it is.
long ReadSome(int handle, JOCTET* buffer, std::size_t count) {
    for (;;) {
#ifdef _WIN32
        const long n = _read(handle, buffer, static_cast<unsigned>(count));
#else
        const long n = static_cast<long>(::read(handle, buffer, count));
#endif
        if (n >= 0 || errno != EINTR) return n;
    }
}

// Nothing to do: AttachFileSource has already left the buffer empty.
void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<TFileSource*>(cinfo->src);
    long n = ReadSome(source->Handle, source->Buffer, InputBufferSize);
    // Does not return; the error manager jumps back to the setjmp frame.
    if (n < 0) ERREXIT(cinfo, JERR_FILE_READ);
    if (n == 0) {
        // A file that ends early reads as if it ended with an end marker: the rows
        // decoded so far are kept and libjpeg fills in the rest.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // An empty file gets these two bytes as well, and libjpeg then refuses it for lacking a
        // start marker.
        source->Buffer[0] = 0xFF;
        source->Buffer[1] = JPEG_EOI;
        n = 2;
    }
    source->Pub.next_input_byte = source->Buffer;
    source->Pub.bytes_in_buffer = static_cast<std::size_t>(n);
    return TRUE;
}

// Uses up whole buffers until the rest of the skip lies inside one. With 40000 bytes buffered, a
// skip of 100000 leaves 60000; a full refill of 65536 then ends with 5536 unread. Past the end of
// the file each refill adds two bytes, so the loop still finishes.
void SkipInput(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr& pub = *cinfo->src;
    while (static_cast<unsigned long>(count) > pub.bytes_in_buffer) {
        count -= static_cast<long>(pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    pub.next_input_byte += count;
    pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

// The handle stays open, for whoever opened it to close.
void TermSource(j_decompress_ptr) {}

// Exceptions must not cross libjpeg's C frames; they become a status instead.
bool WriteOut(TAtomicFileWriter& file, const JOCTET* data, std::size_t bytes) noexcept {
    try {
        file.Write(data, bytes);
        return true;
    } catch (...) {
        return false;
    }
}

// Also called by EmptyOutput to start the buffer afresh after each write.
void InitDestination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<TFileDestination*>(cinfo->dest);
    destination->Pub.next_output_byte = destination->Buffer;
    destination->Pub.free_in_buffer = OutputBufferSize;
}

boolean EmptyOutput(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<TFileDestination*>(cinfo->dest);
    // libjpeg calls this with the buffer full, and its counters need not be up to date then, so
    // the whole buffer is written whatever free_in_buffer says.
    if (!WriteOut(*destination->File, destination->Buffer, OutputBufferSize))
        FailJpeg(reinterpret_cast<j_common_ptr>(cinfo), JpegWriteFailed);
    InitDestination(cinfo);
    return TRUE;
}

// Runs from jpeg_finish_compress, not when a compression is abandoned. With 200000 bytes free, the
// remaining 62144 are written.
void TermDestination(j_compress_ptr cinfo) {
    auto* destination = reinterpret_cast<TFileDestination*>(cinfo->dest);
    const std::size_t used = OutputBufferSize - destination->Pub.free_in_buffer;
    if (used > 0 && !WriteOut(*destination->File, destination->Buffer, used))
        FailJpeg(reinterpret_cast<j_common_ptr>(cinfo), JpegWriteFailed);
}

// The memory lasts until the codec object is destroyed and is never freed singly. It is not
// cleared, so callers set every field. Running out is a fatal libjpeg error, not a null result.
template <typename T>
T* AllocatePermanent(j_common_ptr cinfo, std::size_t bytes) {
    return static_cast<T*>((*cinfo->mem->alloc_small)(cinfo, JPOOL_PERMANENT, bytes));
}

}  // namespace

int OpenForReading(const char* fileName) noexcept {
#ifdef _WIN32
    // Paths arrive as UTF-8; the wide call reaches every file, whatever its name.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, fileName, -1, nullptr, 0);
    // The length counts the terminator, so even an empty name gives 1; 0 means the conversion
    // failed, for example on invalid UTF-8.
    if (length <= 0) return -1;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, fileName, -1, wide.data(), length);
    // Binary mode, since text mode would alter line ends and stop at a Ctrl-Z byte.
    return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
#else
    return ::open(fileName, O_RDONLY | O_CLOEXEC);
#endif
}

// Takes a C runtime descriptor, not a Win32 HANDLE. A negative value is ignored, so the result of
// a failed open may be passed in.
void CloseHandle(int handle) noexcept {
    if (handle < 0) return;
#ifdef _WIN32
    _close(handle);
#else
    ::close(handle);
#endif
}

// Call after jpeg_create_decompress, which sets up the pools, and with the error jump armed.
void AttachFileSource(j_decompress_ptr cinfo, int handle) {
    const auto common = reinterpret_cast<j_common_ptr>(cinfo);
    auto* source = AllocatePermanent<TFileSource>(common, sizeof(TFileSource));
    source->Buffer = AllocatePermanent<JOCTET>(common, InputBufferSize);
    source->Handle = handle;
    source->Pub.init_source = InitSource;
    source->Pub.fill_input_buffer = FillInput;
    source->Pub.skip_input_data = SkipInput;
    source->Pub.resync_to_restart = jpeg_resync_to_restart;
    source->Pub.term_source = TermSource;
    source->Pub.next_input_byte = nullptr;
    // Zero bytes make the first request for data go through FillInput.
    source->Pub.bytes_in_buffer = 0;
    cinfo->src = &source->Pub;
}

// Needs a created cinfo and must come before jpeg_start_compress, which calls InitDestination to
// set up the buffer pointers.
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
