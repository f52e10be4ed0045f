// Reading: the file's parameters, or its image straight into the memory rows.

#include <algorithm>
#include <climits>

#include "IJLCodec.h"
#include "IJLColour.h"

namespace bowmend {

namespace {

// Rows handed to libjpeg at once; more lets it decode straight into several rows.
constexpr JDIMENSION RowBatch = 16;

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

void ReadDirect(jpeg_decompress_struct& cinfo, const TMemoryRows& rows) {
    JSAMPROW batch[RowBatch];
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION count = std::min(RowBatch, cinfo.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            batch[i] = rows.Row(static_cast<std::int32_t>(first + i));
        jpeg_read_scanlines(&cinfo, batch, count);
    }
}

void ReadConverted(jpeg_decompress_struct& cinfo, const TMemoryRows& rows, TJpegColour memory) {
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                 JPOOL_IMAGE, cinfo.output_width * 4, 1);
    const int width = static_cast<int>(cinfo.output_width);
    while (cinfo.output_scanline < cinfo.output_height) {
        const auto y = static_cast<std::int32_t>(cinfo.output_scanline);
        if (jpeg_read_scanlines(&cinfo, line, 1) == 1)
            CmykToMemoryRow(line[0], rows.Row(y), width, cinfo.saw_Adobe_marker, memory);
    }
}

TJpegStatus ReadImage(jpeg_decompress_struct& cinfo, const TJpegProperties& props,
                      std::int32_t mode) {
    if (CheckMemoryImage(props) != JpegOk) return JpegBadArgument;
    if (!ChooseOutput(cinfo, props.MemColour)) return JpegUnsupported;
    SetScale(cinfo, mode);
    jpeg_calc_output_dimensions(&cinfo);
    const TMemoryRows rows = MemoryRows(props);
    if (cinfo.output_width != static_cast<JDIMENSION>(props.MemWidth) ||
        cinfo.output_height != static_cast<JDIMENSION>(rows.Height))
        return JpegBadArgument;
    jpeg_start_decompress(&cinfo);
    if (cinfo.out_color_space == JCS_CMYK)
        ReadConverted(cinfo, rows, props.MemColour);
    else
        ReadDirect(cinfo, rows);
    // What follows the last row cannot change the image, so it is not read.
    return cinfo.err->num_warnings > 0 ? JpegDamagedData : JpegOk;
}

// The only frame that calls setjmp; see IJLCodec.h.
TJpegStatus RunDecode(jpeg_decompress_struct& cinfo, TJpegErrorTrap& trap, int handle,
                      TJpegProperties& props, std::int32_t mode) {
    if (setjmp(trap.Jump)) return trap.Failure;
    cinfo.err = InstallErrorTrap(trap);
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use =
        static_cast<long>(std::min<std::uint64_t>(MaxCodecMemory, LONG_MAX));
    AttachFileSource(&cinfo, handle);
    jpeg_read_header(&cinfo, TRUE);
    StoreFileParameters(props, cinfo);
    if (mode == JpegReadParams) return JpegOk;
    return ReadImage(cinfo, props, mode);
}

}  // namespace

TJpegStatus DecodeJpeg(TJpegProperties& props, std::int32_t mode) noexcept {
    const int handle = OpenForReading(props.FileName);
    if (handle < 0) return JpegCannotOpen;
    jpeg_decompress_struct cinfo{};
    TJpegErrorTrap trap{};
    const TJpegStatus status = RunDecode(cinfo, trap, handle, props, mode);
    jpeg_destroy_decompress(&cinfo);
    CloseHandle(handle);
    return status;
}

}  // namespace bowmend
