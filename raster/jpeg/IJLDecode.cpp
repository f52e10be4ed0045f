// Reading: the file's parameters, or its image straight into the memory rows.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "IJLCodec.h"
#include "IJLColour.h"
#include "platform/InputFile.h"

namespace bowmend {

namespace {

// Rows handed to libjpeg at once; more lets it decode straight into several rows.
constexpr std::int32_t RowBatch = 16;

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
    if (IsFourChannelColour(cinfo)) {
        cinfo.out_color_space = JCS_CMYK;
        return true;
    }
    const J_COLOR_SPACE file = cinfo.jpeg_color_space;
    if (file != JCS_GRAYSCALE && file != JCS_YCbCr && file != JCS_RGB) return false;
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

void SetScale(jpeg_decompress_struct& cinfo, std::int32_t mode) {
    cinfo.scale_num = 1;
    cinfo.scale_denom = mode == JpegReadHalf      ? 2
                        : mode == JpegReadQuarter ? 4
                        : mode == JpegReadEighth  ? 8
                                                  : 1;
}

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
    const std::uint64_t whole = std::uint64_t(trap.ShortFromRow) * rowsPerIMCU;
    return whole >= cinfo.output_height ? 0
                                        : static_cast<std::int32_t>(cinfo.output_height - whole);
}

// Whether a file that ended early lacks scans: a progressive file is whole when every
// coefficient of every component has all its bits; a sequential one when its last scan
// held every component (else later scans may have held the others).
bool ScansIncomplete(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.progressive_mode) return cinfo.comps_in_scan < cinfo.num_components;
    if (cinfo.coef_bits == nullptr) return true;
    for (int c = 0; c < cinfo.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (cinfo.coef_bits[c][k] != 0) return true;
    return false;
}

// libjpeg's words for what is damaged in the data read, or nullptr where nothing is. A
// file that ends early is damaged where data went missing: a scan cut short, or scans
// of a progressive file never read; not where only its end marker is gone.
const char* DamageFound(const jpeg_decompress_struct& cinfo, const TJpegErrorTrap& trap) {
    if (trap.EndedEarly[0] != '\0' && (trap.Damage[0] != '\0' || ScansIncomplete(cinfo)))
        return trap.EndedEarly;
    return trap.Damage[0] != '\0' ? trap.Damage : nullptr;
}

// The data after the last row up to the end marker, once every row was read (a file
// read in part stops where it stopped). libjpeg gives its warnings on the way, as ever.
void ReadToEnd(TJpegDecoder& d) {
    jpeg_decompress_struct& cinfo = d.Info;
    if (!d.Started || cinfo.output_scanline < cinfo.output_height) return;
    d.Started = false;
    for (;;) {
        const int read = jpeg_consume_input(&cinfo);
        if (read == JPEG_REACHED_EOI || read == JPEG_SUSPENDED) return;
    }
}

void AttachSource(jpeg_decompress_struct& cinfo, const TJpegProperties& props, int handle) {
    if (props.FileData != nullptr)
        AttachMemorySource(&cinfo, props.FileData, props.FileDataSize);
    else
        AttachFileSource(&cinfo, handle);
}

// The steps below run with a jump point of their own; see IJLCodec.h.
TJpegStatus ReadHeader(TJpegDecoder& d, TJpegProperties& props) {
    jpeg_decompress_struct& cinfo = d.Info;
    cinfo.err = InstallErrorTrap(d.Trap);
    jpeg_create_decompress(&cinfo);
    d.Created = true;
    cinfo.mem->max_memory_to_use =
        static_cast<long>(std::min<std::uint64_t>(MaxCodecMemory, LONG_MAX));
    AttachSource(cinfo, props, d.Handle);
    jpeg_read_header(&cinfo, TRUE);
    StoreFileParameters(props, cinfo);
    CheckDeclaredSize(&cinfo,
                      props.FileData != nullptr ? props.FileDataSize : SizeOfOpenFile(d.Handle));
    return JpegOk;
}

TJpegStatus Start(TJpegDecoder& d, TJpegProperties& props, std::int32_t mode) {
    jpeg_decompress_struct& cinfo = d.Info;
    if (CheckMemoryLayout(props) != JpegOk)
        return Refuse(d.Trap, JpegBadArgument, "the memory image is not usable");
    if (!ChooseOutput(cinfo, props.MemColour))
        return Refuse(d.Trap, JpegUnsupported, "the file's colour space cannot be converted");
    SetScale(cinfo, mode);
    jpeg_calc_output_dimensions(&cinfo);
    const TMemoryRows rows = MemoryRows(props);
    if (cinfo.output_width != static_cast<JDIMENSION>(props.MemWidth) ||
        cinfo.output_height != static_cast<JDIMENSION>(rows.Height))
        return Refuse(d.Trap, JpegBadArgument, "the memory image's size differs from the file's");
    LimitScanWork(&cinfo);
    jpeg_start_decompress(&cinfo);
    d.Started = true;
    d.Memory = props.MemColour;
    if (cinfo.out_color_space == JCS_CMYK)
        d.Line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                            cinfo.output_width * 4, 1);
    return JpegOk;
}

void ReadRows(TJpegDecoder& d, std::uint8_t* const* rows, std::int32_t count) {
    jpeg_decompress_struct& cinfo = d.Info;
    const int width = static_cast<int>(cinfo.output_width);
    for (std::int32_t done = 0; done < count;) {
        JDIMENSION got = 0;
        if (d.Line != nullptr) {
            got = jpeg_read_scanlines(&cinfo, d.Line, 1);
            if (got == 1)
                CmykToMemoryRow(d.Line[0], rows[done], width, cinfo.saw_Adobe_marker, d.Memory);
        } else {
            // Several rows at once let libjpeg decode straight into them.
            const auto want = static_cast<JDIMENSION>(std::min(count - done, RowBatch));
            got = jpeg_read_scanlines(&cinfo, const_cast<JSAMPARRAY>(rows + done), want);
        }
        // Our sources never suspend, so no rows means a decoder that cannot go on.
        if (got == 0)
            FailJpeg(reinterpret_cast<j_common_ptr>(&cinfo), JpegCodecError,
                     "the decoder delivered no rows");
        done += static_cast<std::int32_t>(got);
    }
}

TJpegStatus Failed(TJpegDecoder& d, TJpegProperties& props) {
    d.Failed = true;
    CopyReason(props.Reason, sizeof props.Reason, d.Trap.Message);
    return d.Trap.Failure;
}

TJpegStatus Done(TJpegDecoder& d, TJpegProperties& props, TJpegStatus status) {
    if (status < 0) d.Failed = true;
    CopyReason(props.Reason, sizeof props.Reason, d.Trap.Message);
    return status;
}

}  // namespace

TJpegStatus OpenDecoder(TJpegDecoder& d, TJpegProperties& props) noexcept {
    d.Handle = -1;
    d.Created = d.Started = d.Failed = false;
    d.Line = nullptr;
    props.MissingRows = 0;
    props.Reason[0] = '\0';
    d.Handle = props.FileData != nullptr ? -1
               : props.FileOpen          ? DuplicateFileHandle(props.FileHandle)
                                         : OpenFileForReading(props.FileName);
    if (props.FileData == nullptr && d.Handle < 0) {
        const int error = errno;
        d.Failed = true;
        CopyReason(props.Reason, sizeof props.Reason,
                   error == EINVAL ? "Not a regular file" : std::strerror(error));
        return JpegCannotOpen;
    }
    if (setjmp(d.Trap.Jump)) return Failed(d, props);
    return Done(d, props, ReadHeader(d, props));
}

TJpegStatus StartDecoder(TJpegDecoder& d, TJpegProperties& props, std::int32_t mode) noexcept {
    if (d.Failed) return JpegNotInitialised;
    if (setjmp(d.Trap.Jump)) return Failed(d, props);
    return Done(d, props, Start(d, props, mode));
}

TJpegStatus ReadDecoderRows(TJpegDecoder& d, TJpegProperties& props, std::uint8_t* const* rows,
                            std::int32_t count) noexcept {
    if (d.Failed || !d.Started) return JpegNotInitialised;
    if (count < 0 ||
        static_cast<JDIMENSION>(count) > d.Info.output_height - d.Info.output_scanline) {
        CopyReason(props.Reason, sizeof props.Reason, "more rows asked for than the image has");
        return JpegBadArgument;
    }
    if (setjmp(d.Trap.Jump)) return Failed(d, props);
    ReadRows(d, rows, count);
    return JpegOk;
}

// What follows the last row cannot change the image, but is read all the same to the
// end marker: the last bytes of a scan, where libjpeg finds stray bytes, codes that went
// astray and markers out of place. A fault there is damage, not a failure: the rows are
// as they were.
TJpegStatus FinishDecoder(TJpegDecoder& d, TJpegProperties& props) noexcept {
    if (d.Failed) return JpegNotInitialised;
    if (setjmp(d.Trap.Jump)) {
        if (d.Trap.Damage[0] == '\0')
            CopyReason(d.Trap.Damage, sizeof d.Trap.Damage, d.Trap.Message);
    } else {
        ReadToEnd(d);
    }
    props.MissingRows = MissingRows(d.Info, d.Trap);
    const char* damage = DamageFound(d.Info, d.Trap);
    if (damage != nullptr) CopyReason(d.Trap.Message, sizeof d.Trap.Message, damage);
    return Done(d, props, damage != nullptr ? JpegDamagedData : JpegOk);
}

void CloseDecoder(TJpegDecoder& d) noexcept {
    if (d.Created) jpeg_destroy_decompress(&d.Info);
    d.Created = false;
    CloseFileHandle(std::exchange(d.Handle, -1));
}

namespace {

// The image into the memory rows, in batches through the row steps.
TJpegStatus ReadWholeImage(TJpegDecoder& d, TJpegProperties& props, std::int32_t mode) {
    if (CheckMemoryImage(props) != JpegOk) {
        Refuse(d.Trap, JpegBadArgument, "the memory image is not usable");
        return Done(d, props, JpegBadArgument);
    }
    TJpegStatus status = StartDecoder(d, props, mode);
    const TMemoryRows rows = MemoryRows(props);
    std::uint8_t* batch[RowBatch];
    for (std::int32_t y = 0; status == JpegOk && y < rows.Height; y += RowBatch) {
        const std::int32_t count = std::min<std::int32_t>(RowBatch, rows.Height - y);
        for (std::int32_t i = 0; i < count; ++i) batch[i] = rows.Row(y + i);
        status = ReadDecoderRows(d, props, batch, count);
    }
    return status == JpegOk ? FinishDecoder(d, props) : status;
}

}  // namespace

TJpegStatus DecodeJpeg(TJpegProperties& props, std::int32_t mode) noexcept {
    TJpegDecoder d{};
    TJpegStatus status = OpenDecoder(d, props);
    if (status == JpegOk && mode != JpegReadParams) status = ReadWholeImage(d, props, mode);
    CloseDecoder(d);
    return status;
}

}  // namespace bowmend
