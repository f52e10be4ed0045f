// Writing: the memory rows straight into a file, through the atomic writer.

#include <algorithm>

#include "IJLCodec.h"
#include "IJLColour.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"

namespace bowmend {

namespace {

// Compresses rows of memory pixels with libjpeg and sends the result to an atomic file writer.
// EncodeJpeg drives a whole image through StartEncoder, WriteEncoderRows, FinishEncoder and
// CloseEncoder, in that order; a caller with its own rows can take the same steps. They share one
// TJpegEncoder, whose File must be set before the start. A libjpeg error jumps back to the step
// that is running, which marks the encoder as failed, so that later writes and finishes are
// refused until it is started again.
constexpr std::int32_t RowBatch = 16;

// libjpeg's input space for the memory colour. Grey rows bound for a colour file are
// widened to RGB first: libjpeg has no grey-to-YCbCr path.
J_COLOR_SPACE InputSpace(const TJpegProperties& props) {
    switch (props.MemColour) {
        case TJpegColour::Grey:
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
    // Each reason is set ahead of its test, so on JpegOk the last text is still there and the
    // caller must ignore it.
    reason = "the memory image is not usable";
    if (CheckMemoryLayout(props) != JpegOk) return JpegBadArgument;
    const bool grey = props.FileColour == TJpegColour::Grey && props.FileChannels == 1;
    const bool colour = props.FileColour == TJpegColour::YCbCr && props.FileChannels == 3;
    reason = "only grey and YCbCr files are written";
    if (!grey && !colour) return JpegUnsupported;
    const TMemoryRows rows = MemoryRows(props);
    // The layer does not scale on writing.
    reason = "the file's size differs from the memory image's";
    if (props.FileWidth != props.MemWidth || props.FileHeight != rows.Height)
        return JpegBadArgument;
    return JpegOk;
}

void SetFileParameters(jpeg_compress_struct& cinfo, const TJpegProperties& props) {
    cinfo.image_width = static_cast<JDIMENSION>(props.FileWidth);
    cinfo.image_height = static_cast<JDIMENSION>(props.FileHeight);
    cinfo.in_color_space = InputSpace(props);
    // Must agree with the bytes per pixel of the rows handed over: 1 for grey, 4 for BGRA, 3 for
    // the rest, widened grey included.
    cinfo.input_components = cinfo.in_color_space == JCS_GRAYSCALE  ? 1
                             : cinfo.in_color_space == JCS_EXT_BGRA ? 4
                                                                    : 3;
    // Reads in_color_space, so that comes first; it also resets colour space, sampling and
    // quality, so the choices below must follow it.
    jpeg_set_defaults(&cinfo);
    if (props.FileColour == TJpegColour::Grey) {
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    } else {
        jpeg_set_colorspace(&cinfo, JCS_YCbCr);
        const TJpegSubsampling s = props.FileSubsampling;
        // jpeg_set_colorspace has just set luma to 2x2 and chroma to 1x1, so changing luma alone
        // sets the ratio. None gives 1x1, H2V2 keeps 2x2, and any other value gives 2x1, which
        // halves chroma in width only.
        cinfo.comp_info[0].h_samp_factor = s == TJpegSubsampling::None ? 1 : 2;
        cinfo.comp_info[0].v_samp_factor = s == TJpegSubsampling::H2V2 ? 2 : 1;
    }
    jpeg_set_quality(&cinfo, props.Quality, TRUE);
}

// The steps below run with a jump point of their own; see IJLCodec.h.
void Start(TJpegEncoder& e, const TJpegProperties& props) {
    jpeg_compress_struct& cinfo = e.Info;
    // The trap goes in before jpeg_create_compress, which can already report an error through it.
    cinfo.err = InstallErrorTrap(e.Trap);
    jpeg_create_compress(&cinfo);
    // Tells CloseEncoder that there is a libjpeg object to destroy, even when a later line here
    // fails.
    e.Created = true;
    AttachFileDestination(&cinfo, *e.File);
    SetFileParameters(cinfo, props);
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts markers only between the start and the first row, and raises an error for
    // one of more than 65533 bytes.
    if (props.Comment != nullptr && props.CommentLength > 0)
        jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(props.Comment),
                          props.CommentLength);
    e.Widen = props.MemColour == TJpegColour::Grey && cinfo.in_color_space == JCS_RGB;
    if (e.Widen)
        e.Line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                            cinfo.image_width * 3, 1);
}

void WriteRows(TJpegEncoder& e, const std::uint8_t* const* rows, std::int32_t count) {
    jpeg_compress_struct& cinfo = e.Info;
    for (std::int32_t done = 0; done < count;) {
        JDIMENSION taken = 0;
        if (e.Widen) {
            GreyToRgbRow(rows[done], e.Line[0], static_cast<int>(cinfo.image_width));
            taken = jpeg_write_scanlines(&cinfo, e.Line, 1);
        } else {
            const auto want = static_cast<JDIMENSION>(std::min(count - done, RowBatch));
            // The cast only satisfies libjpeg's older signature; it reads the input rows and does
            // not change them.
            taken = jpeg_write_scanlines(&cinfo, const_cast<JSAMPARRAY>(rows + done), want);
        }
        // Our destination never suspends, so no rows taken means an encoder that is stuck.
        if (taken == 0)
            FailJpeg(reinterpret_cast<j_common_ptr>(&cinfo), JpegCodecError,
                     "the encoder took no rows");
        done += static_cast<std::int32_t>(taken);
    }
}

TJpegStatus Fail(TJpegProperties& props, TJpegStatus status, const char* reason) {
    CopyReason(props.Reason, sizeof props.Reason, reason);
    return status;
}

// Reached after a jump. Failure is JpegCodecError unless FailJpeg stored another status, such as
// JpegWriteFailed from the file destination.
TJpegStatus Failed(TJpegEncoder& e, TJpegProperties& props) {
    e.Failed = true;
    return Fail(props, e.Trap.Failure, e.Trap.Message);
}

// Without Commit the writer removes its temporary file and the old file stays.
TJpegStatus Commit(TJpegEncoder& e, TJpegProperties& props) noexcept {
    try {
        e.File->Commit();
        return JpegOk;
    } catch (const std::exception& error) {
        e.Failed = true;
        return Fail(props, JpegWriteFailed, error.what());
    } catch (...) {
        e.Failed = true;
        return Fail(props, JpegWriteFailed, "the file could not be written");
    }
}

}  // namespace

TJpegStatus CheckEncodeRequest(TJpegProperties& props) noexcept {
    props.Reason[0] = '\0';
    const char* reason = "";
    const TJpegStatus status = CheckEncodeArguments(props, reason);
    return status == JpegOk ? status : Fail(props, status, reason);
}

TJpegStatus StartEncoder(TJpegEncoder& e, TJpegProperties& props) noexcept {
    e.Created = e.Failed = e.Widen = false;
    e.Line = nullptr;
    // Every step sets its own jump point, since one set in a function that has returned can't be
    // jumped to.
    if (setjmp(e.Trap.Jump)) return Failed(e, props);
    Start(e, props);
    return JpegOk;
}

TJpegStatus WriteEncoderRows(TJpegEncoder& e, TJpegProperties& props,
                             const std::uint8_t* const* rows, std::int32_t count) noexcept {
    if (e.Failed || !e.Created) return JpegNotInitialised;
    // next_scanline never passes image_height, so the unsigned difference can't wrap. With 90 of
    // 100 rows written, 10 more are accepted and 11 refused; the refusal leaves the encoder
    // usable.
    if (count < 0 || static_cast<JDIMENSION>(count) > e.Info.image_height - e.Info.next_scanline)
        return Fail(props, JpegBadArgument, "more rows given than the image has");
    if (setjmp(e.Trap.Jump)) return Failed(e, props);
    WriteRows(e, rows, count);
    return JpegOk;
}

TJpegStatus FinishEncoder(TJpegEncoder& e, TJpegProperties& props) noexcept {
    if (e.Failed || !e.Created) return JpegNotInitialised;
    // Refused without marking a failure, so the caller can still write the remaining rows and
    // finish again.
    if (e.Info.next_scanline < e.Info.image_height)
        return Fail(props, JpegBadArgument, "the image's rows were not all written");
    if (setjmp(e.Trap.Jump)) return Failed(e, props);
    // Flushes the last buffered bytes to the writer, so it has to succeed before Commit puts the
    // file in place.
    jpeg_finish_compress(&e.Info);
    return Commit(e, props);
}

void CloseEncoder(TJpegEncoder& e) noexcept {
    // Created is cleared afterwards, which makes a second call harmless. This also frees the
    // destination and its buffer, but not the writer.
    if (e.Created) jpeg_destroy_compress(&e.Info);
    e.Created = false;
}

namespace {

// The memory rows, in batches through the row steps.
TJpegStatus WriteWholeImage(TJpegEncoder& e, TJpegProperties& props) {
    TJpegStatus status = StartEncoder(e, props);
    const TMemoryRows rows = MemoryRows(props);
    const std::uint8_t* batch[RowBatch];
    // An image of 40 rows goes out as 16, 16 and 8. A failed start skips the loop, and its status
    // is returned below.
    for (std::int32_t y = 0; status == JpegOk && y < rows.Height; y += RowBatch) {
        const std::int32_t count = std::min<std::int32_t>(RowBatch, rows.Height - y);
        for (std::int32_t i = 0; i < count; ++i) batch[i] = rows.Row(y + i);
        status = WriteEncoderRows(e, props, batch, count);
    }
    return status == JpegOk ? FinishEncoder(e, props) : status;
}

}  // namespace

TJpegStatus EncodeJpeg(TJpegProperties& props) noexcept {
    props.Reason[0] = '\0';
    if (CheckMemoryImage(props) != JpegOk)
        return Fail(props, JpegBadArgument, "the memory image is not usable");
    if (const TJpegStatus status = CheckEncodeRequest(props); status != JpegOk) return status;
    try {
        // Declared outside the encoder's steps because libjpeg's destination keeps a pointer to
        // it. Leaving on a failed status destroys it uncommitted.
        TAtomicFileWriter file(props.FileName);
        TJpegEncoder e{};
        e.File = &file;
        const TJpegStatus status = WriteWholeImage(e, props);
        CloseEncoder(e);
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
