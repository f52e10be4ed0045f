// Reading: the file's parameters, or its image straight into the memory rows.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "IJLCodec.h"
#include "IJLColour.h"

namespace bowmend {

namespace {

// Rows handed to libjpeg at once; more lets it decode straight into several rows.
constexpr JDIMENSION RowBatch = 16;

// An unlisted colour space becomes Other, so it can still be reported; whether the image can be
// read is decided in ChooseOutput.
TJpegColour FileColourOf(J_COLOR_SPACE space) {
    switch (space) {
        case JCS_GRAYSCALE:
            return TJpegColour::Grey;
        case JCS_RGB:
            return TJpegColour::RGB;
        case JCS_YCbCr:
            return TJpegColour::YCbCr;
        case JCS_CMYK:
            return TJpegColour::CMYK;
        case JCS_YCCK:
            return TJpegColour::YCCK;
        default:
            return TJpegColour::Other;
    }
}

// Filled in straight after the header, so the caller learns size and colour even when the image is
// then refused.
void StoreFileParameters(TJpegProperties& props, const jpeg_decompress_struct& cinfo) {
    props.FileWidth = static_cast<std::int32_t>(cinfo.image_width);
    props.FileHeight = static_cast<std::int32_t>(cinfo.image_height);
    props.FileChannels = cinfo.num_components;
    props.FileColour = FileColourOf(cinfo.jpeg_color_space);
}

bool IsFourChannelColour(const jpeg_decompress_struct& cinfo) {
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

// Asks libjpeg for the memory colour; four-channel files come as CMYK and are
// converted here. False when the file's colour space has no meaning we know.
bool ChooseOutput(jpeg_decompress_struct& cinfo, TJpegColour memory) {
    // libjpeg turns YCCK into CMYK but neither into RGB, so CMYK is asked for whatever the memory
    // colour is, and ReadConverted does the rest.
    if (IsFourChannelColour(cinfo)) {
        cinfo.out_color_space = JCS_CMYK;
        return true;
    }
    const J_COLOR_SPACE file = cinfo.jpeg_color_space;
    if (file != JCS_GRAYSCALE && file != JCS_YCbCr && file != JCS_RGB) return false;
    // The JCS_EXT spaces of libjpeg-turbo fix the order of the bytes, so decoded rows can go into
    // the caller's memory without another pass.
    switch (memory) {
        case TJpegColour::Grey:
            cinfo.out_color_space = JCS_GRAYSCALE;
            return true;
        case TJpegColour::RGB:
            cinfo.out_color_space = JCS_EXT_RGB;
            return true;
        case TJpegColour::BGR:
            cinfo.out_color_space = JCS_EXT_BGR;
            return true;
        case TJpegColour::BGRA:
            cinfo.out_color_space = JCS_EXT_BGRA;
            return true;
        default:
            return false;
    }
}

// A mode other than the three reductions gives 1/1, the full size.
void SetScale(jpeg_decompress_struct& cinfo, std::int32_t mode) {
    cinfo.scale_num = 1;
    cinfo.scale_denom = mode == JpegReadHalf      ? 2
                        : mode == JpegReadQuarter ? 4
                        : mode == JpegReadEighth  ? 8
                                                  : 1;
}

void ReadDirect(jpeg_decompress_struct& cinfo, const TMemoryRows& rows) {
    JSAMPROW batch[RowBatch];
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        // The last batch is cut to what is left: 50 rows are asked for as 16, 16, 16 and 2.
        // libjpeg may deliver fewer than asked, so each turn starts again from output_scanline and
        // not from a count kept here.
        const JDIMENSION count = std::min(RowBatch, cinfo.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            batch[i] = rows.Row(static_cast<std::int32_t>(first + i));
        jpeg_read_scanlines(&cinfo, batch, count);
    }
}

void ReadConverted(jpeg_decompress_struct& cinfo, const TMemoryRows& rows, TJpegColour memory) {
    // Taken from libjpeg's image pool, which jpeg_destroy_decompress frees. A C++ container would
    // lose its memory when an error jumps out of this function past its destructor. Four bytes a
    // pixel hold one CMYK row.
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                 JPOOL_IMAGE, cinfo.output_width * 4, 1);
    const int width = static_cast<int>(cinfo.output_width);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Read before the call below, which moves output_scanline on to the next row.
        const auto y = static_cast<std::int32_t>(cinfo.output_scanline);
        if (jpeg_read_scanlines(&cinfo, line, 1) == 1)
            CmykToMemoryRow(line[0], rows.Row(y), width, cinfo.saw_Adobe_marker, memory);
    }
}

// The reason goes into the trap, not into props, because DecodeJpeg copies the trap's message over
// props.Reason at the end.
TJpegStatus Refuse(TJpegErrorTrap& trap, TJpegStatus status, const char* reason) {
    CopyReason(trap.Message, sizeof trap.Message, reason);
    return status;
}

// Output rows from the point where the first scan's data ran out to the bottom.
std::int32_t MissingRows(const jpeg_decompress_struct& cinfo, const TJpegErrorTrap& trap) {
    if (trap.ShortFromRow < 0) return 0;
#if JPEG_LIB_VERSION >= 70
    const std::uint64_t rowsPerIMCU =
        std::uint64_t(cinfo.max_v_samp_factor) * cinfo.min_DCT_v_scaled_size;
#else
    const std::uint64_t rowsPerIMCU =
        std::uint64_t(cinfo.max_v_samp_factor) * cinfo.min_DCT_scaled_size;
#endif
    // ShortFromRow counts rows of MCUs, not pixels. With a vertical sampling factor of 2 and
    // blocks scaled to 8 rows, one is 16 rows high, so a value of 5 means 80 good rows, and an
    // image 100 high misses 20. At half size the blocks have 4 rows and each step is 8.
    const std::uint64_t whole = std::uint64_t(trap.ShortFromRow) * rowsPerIMCU;
    return whole >= cinfo.output_height ? 0
                                        : static_cast<std::int32_t>(cinfo.output_height - whole);
}

TJpegStatus ReadImage(jpeg_decompress_struct& cinfo, TJpegErrorTrap& trap, TJpegProperties& props,
                      std::int32_t mode) {
    if (CheckMemoryImage(props) != JpegOk)
        return Refuse(trap, JpegBadArgument, "the memory image is not usable");
    if (!ChooseOutput(cinfo, props.MemColour))
        return Refuse(trap, JpegUnsupported, "the file's colour space cannot be converted");
    SetScale(cinfo, mode);
    // libjpeg rounds a scaled size up, so a file 101 pixels wide comes out 51 wide at half size,
    // and the memory image must match that.
    jpeg_calc_output_dimensions(&cinfo);
    const TMemoryRows rows = MemoryRows(props);
    // This must hold before the first row is decoded, since libjpeg writes output_width pixels
    // into each row whatever room is there.
    if (cinfo.output_width != static_cast<JDIMENSION>(props.MemWidth) ||
        cinfo.output_height != static_cast<JDIMENSION>(rows.Height))
        return Refuse(trap, JpegBadArgument, "the memory image's size differs from the file's");
    // Must come before the start, because for a progressive file jpeg_start_decompress already
    // reads through the scans.
    LimitScanWork(&cinfo);
    jpeg_start_decompress(&cinfo);
    if (cinfo.out_color_space == JCS_CMYK)
        ReadConverted(cinfo, rows, props.MemColour);
    else
        ReadDirect(cinfo, rows);
    // Damage that libjpeg could pass over still leaves an image in memory: the status becomes
    // JpegDamagedData, and this count tells how much of the bottom lacks data.
    props.MissingRows = MissingRows(cinfo, trap);
    // What follows the last row cannot change the image, so it is not read.
    return cinfo.err->num_warnings > 0 ? JpegDamagedData : JpegOk;
}

void AttachSource(jpeg_decompress_struct& cinfo, const TJpegProperties& props, int handle) {
    if (props.FileData != nullptr)
        AttachMemorySource(&cinfo, props.FileData, props.FileDataSize);
    else
        AttachFileSource(&cinfo, handle);
}

// The only frame that calls setjmp; see IJLCodec.h.
TJpegStatus RunDecode(jpeg_decompress_struct& cinfo, TJpegErrorTrap& trap, int handle,
                      TJpegProperties& props, std::int32_t mode) {
    // An error in a libjpeg call below comes back here. cinfo and trap belong to DecodeJpeg, whose
    // frame outlives the jump, so both can still be used afterwards.
    if (setjmp(trap.Jump)) return trap.Failure;
    // Must be in place before the decompressor is created, since creating it can already fail and
    // report through it.
    cinfo.err = InstallErrorTrap(trap);
    jpeg_create_decompress(&cinfo);
    // The memory manager exists only once the decompressor is created. The limit is clamped
    // because long has 32 bits on some systems, Windows among them.
    cinfo.mem->max_memory_to_use =
        static_cast<long>(std::min<std::uint64_t>(MaxCodecMemory, LONG_MAX));
    AttachSource(cinfo, props, handle);
    jpeg_read_header(&cinfo, TRUE);
    StoreFileParameters(props, cinfo);
    // Checked before the return for parameters alone, so such a call can refuse a file too, and
    // before ReadImage has libjpeg set up its image buffers.
    CheckDeclaredSize(&cinfo,
                      props.FileData != nullptr ? props.FileDataSize : SizeOfOpenFile(handle));
    if (mode == JpegReadParams) return JpegOk;
    return ReadImage(cinfo, trap, props, mode);
}

}  // namespace

TJpegStatus DecodeJpeg(TJpegProperties& props, std::int32_t mode) noexcept {
    props.MissingRows = 0;
    props.Reason[0] = '\0';
    const int handle = props.FileData != nullptr ? -1 : OpenForReading(props.FileName);
    if (props.FileData == nullptr && handle < 0) {
        // Kept at once, before another call can change errno.
        const int error = errno;
        CopyReason(props.Reason, sizeof props.Reason,
                   error == EINVAL ? "Not a regular file" : std::strerror(error));
        return JpegCannotOpen;
    }
    // Zeroed, so that destroying it does nothing if creation fails before it has a memory manager.
    jpeg_decompress_struct cinfo{};
    TJpegErrorTrap trap{};
    const TJpegStatus status = RunDecode(cinfo, trap, handle, props, mode);
    CopyReason(props.Reason, sizeof props.Reason, trap.Message);
    // Reached after a plain return and after an error's jump alike, so libjpeg's memory is
    // released on both ways.
    jpeg_destroy_decompress(&cinfo);
    CloseHandle(handle);
    return status;
}

}  // namespace bowmend
