// Writing: the memory rows straight into a file, through the atomic writer.

#include <algorithm>

#include "AtomicFile.h"
#include "Exceptions.h"
#include "IJLCodec.h"
#include "IJLColour.h"

namespace bowmend {

namespace {

// Bounds both the rows handed to libjpeg in one call and the pointer array WriteDirect keeps on
// the stack.
constexpr JDIMENSION RowBatch = 16;

// libjpeg's input space for the memory colour. Grey rows bound for a colour file are
// widened to RGB first: libjpeg has no grey-to-YCbCr path.
J_COLOR_SPACE InputSpace(const TJpegProperties& props) {
    switch (props.MemColour) {
        case TJpegColour::Grey:
            // For grey memory and a colour file, JCS_RGB is also the mark by which RunEncode picks
            // WriteWidened over WriteDirect.
            return props.FileColour == TJpegColour::Grey ? JCS_GRAYSCALE : JCS_RGB;
        case TJpegColour::RGB:
            return JCS_EXT_RGB;
        case TJpegColour::BGRA:
            return JCS_EXT_BGRA;
        default:
            return JCS_EXT_BGR;
    }
}

// JpegOk, or the status with its reason.
TJpegStatus CheckEncodeArguments(const TJpegProperties& props, const char*& reason) {
    // The text is set ahead of each check, so an early return leaves the matching reason behind.
    // After JpegOk it still holds the last text, which the caller must ignore.
    reason = "the memory image is not usable";
    if (CheckMemoryImage(props) != JpegOk) return JpegBadArgument;
    const bool grey = props.FileColour == TJpegColour::Grey && props.FileChannels == 1;
    const bool colour = props.FileColour == TJpegColour::YCbCr && props.FileChannels == 3;
    reason = "only grey and YCbCr files are written";
    if (!grey && !colour) return JpegUnsupported;
    const TMemoryRows rows = MemoryRows(props);
    // The layer does not scale on writing.
    reason = "the file's size differs from the memory image's";
    // The height is compared with the one MemoryRows reports, not with a raw field of props. A
    // FileWidth of 320 for a 640-wide memory image ends here.
    if (props.FileWidth != props.MemWidth || props.FileHeight != rows.Height)
        return JpegBadArgument;
    return JpegOk;
}

// The order of calls matters. jpeg_set_defaults reads in_color_space, so the input fields come
// first; jpeg_set_colorspace then resets the component table, so sampling factors set before it
// would be lost.
void SetFileParameters(jpeg_compress_struct& cinfo, const TJpegProperties& props) {
    cinfo.image_width = static_cast<JDIMENSION>(props.FileWidth);
    cinfo.image_height = static_cast<JDIMENSION>(props.FileHeight);
    cinfo.in_color_space = InputSpace(props);
    cinfo.input_components = cinfo.in_color_space == JCS_GRAYSCALE  ? 1
                             : cinfo.in_color_space == JCS_EXT_BGRA ? 4
                                                                    : 3;
    jpeg_set_defaults(&cinfo);
    if (props.FileColour == TJpegColour::Grey) {
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    } else {
        jpeg_set_colorspace(&cinfo, JCS_YCbCr);
        const TJpegSubsampling s = props.FileSubsampling;
        // Chroma stays at 1x1, so the luma factors decide how far it is reduced: 2x2 for H2V2
        // halves it both ways, 1x1 for None keeps it whole, and every other value gives 2x1, half
        // the width only.
        cinfo.comp_info[0].h_samp_factor = s == TJpegSubsampling::None ? 1 : 2;
        cinfo.comp_info[0].v_samp_factor = s == TJpegSubsampling::H2V2 ? 2 : 1;
    }
    // libjpeg clamps the quality to 1..100; TRUE keeps the quantiser entries within 255, as
    // baseline files need.
    jpeg_set_quality(&cinfo, props.Quality, TRUE);
}

// Hands over pointers to the memory rows without copying pixels. libjpeg advances next_scanline
// itself, so the loop ends by that counter: 40 rows go out as 16, 16 and 8.
void WriteDirect(jpeg_compress_struct& cinfo, const TMemoryRows& rows) {
    JSAMPROW batch[RowBatch];
    while (cinfo.next_scanline < cinfo.image_height) {
        const JDIMENSION first = cinfo.next_scanline;
        const JDIMENSION count = std::min(RowBatch, cinfo.image_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            batch[i] = rows.Row(static_cast<std::int32_t>(first + i));
        jpeg_write_scanlines(&cinfo, batch, count);
    }
}

void WriteWidened(jpeg_compress_struct& cinfo, const TMemoryRows& rows) {
    // The line comes from libjpeg's image pool, so it is released by jpeg_finish_compress, or by
    // jpeg_destroy_compress when an error jumps out of the loop.
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                 JPOOL_IMAGE, cinfo.image_width * 3, 1);
    const int width = static_cast<int>(cinfo.image_width);
    while (cinfo.next_scanline < cinfo.image_height) {
        GreyToRgbRow(rows.Row(static_cast<std::int32_t>(cinfo.next_scanline)), line[0], width);
        jpeg_write_scanlines(&cinfo, line, 1);
    }
}

// The only frame that calls setjmp; see IJLCodec.h.
TJpegStatus RunEncode(jpeg_compress_struct& cinfo, TJpegErrorTrap& trap, TAtomicFileWriter& file,
                      const TJpegProperties& props) {
    // A fatal libjpeg error in the calls below returns here a second time, with Failure holding
    // JpegCodecError or the status given to FailJpeg. It is armed first because
    // jpeg_create_compress can already fail.
    if (setjmp(trap.Jump)) return trap.Failure;
    cinfo.err = InstallErrorTrap(trap);
    jpeg_create_compress(&cinfo);
    AttachFileDestination(&cinfo, file);
    SetFileParameters(cinfo, props);
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts a marker only between jpeg_start_compress and the first scanline, and treats
    // more than 65533 bytes as a fatal error.
    if (props.Comment != nullptr && props.CommentLength > 0)
        jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(props.Comment),
                          props.CommentLength);
    const TMemoryRows rows = MemoryRows(props);
    if (props.MemColour == TJpegColour::Grey && cinfo.in_color_space == JCS_RGB)
        WriteWidened(cinfo, rows);
    else
        WriteDirect(cinfo, rows);
    // Flushes the last partial buffer through TermDestination, so a write failure can still
    // surface here.
    jpeg_finish_compress(&cinfo);
    return JpegOk;
}

// Owns cinfo and trap outside the frame that calls setjmp, so both are still valid after a jump.
// The zeroed cinfo lets jpeg_destroy_compress run even if creation failed early.
TJpegStatus Encode(TAtomicFileWriter& file, TJpegProperties& props) {
    jpeg_compress_struct cinfo{};
    TJpegErrorTrap trap{};
    const TJpegStatus status = RunEncode(cinfo, trap, file, props);
    CopyReason(props.Reason, sizeof props.Reason, trap.Message);
    jpeg_destroy_compress(&cinfo);
    return status;
}

TJpegStatus Fail(TJpegProperties& props, TJpegStatus status, const char* reason) {
    CopyReason(props.Reason, sizeof props.Reason, reason);
    return status;
}

}  // namespace

TJpegStatus EncodeJpeg(TJpegProperties& props) noexcept {
    props.Reason[0] = '\0';
    const char* reason = "";
    // The arguments are checked before the writer exists, so a refused call never gets as far as
    // the file.
    if (const TJpegStatus status = CheckEncodeArguments(props, reason); status != JpegOk)
        return Fail(props, status, reason);
    // Exceptions end here as statuses, since the function is noexcept. One thrown by Commit turns
    // a finished encoding into a failure too.
    try {
        TAtomicFileWriter file(props.FileName);
        const TJpegStatus status = Encode(file, props);
        // Without Commit the writer removes its temporary file and the old file stays.
        if (status == JpegOk) file.Commit();
        return status;
    } catch (const EFCreateError& e) {
        return Fail(props, JpegCannotOpen, e.what());
    } catch (const std::exception& e) {
        return Fail(props, JpegWriteFailed, e.what());
    } catch (...) {
        return Fail(props, JpegWriteFailed, "the file could not be written");
    }
}

}  // namespace bowmend
