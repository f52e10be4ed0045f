/*
 * Turns raw pixels into JPEG bytes and JPEG bytes back into pixels with plain libjpeg calls, and
 * takes such bytes apart marker by marker so that tests can build damaged files. EncodeFixture and
 * DecodeReference own the libjpeg structs, while RunEncode and RunDecode hold the setjmp point. A
 * libjpeg error jumps back there, the run returns false, and the owner first releases its
 * resources and then throws with the message kept in TTrap. The marker functions need no libjpeg
 * state: they start after the two-byte start-of-image marker and step from segment to segment by
 * the stored lengths.
 */
#include "JPEGFixtures.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace bowmend::test {

namespace {

// Manager has to stay the first member: libjpeg only carries a pointer to it, and JumpOut casts
// that pointer back to the whole TTrap.
struct TTrap {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// libjpeg requires error_exit not to return. The text is formatted before the jump, while the
// error's parameters are still in the manager, and the jump is valid only while RunEncode or
// RunDecode is still on the stack.
[[noreturn]] void JumpOut(j_common_ptr cinfo) {
    auto* trap = reinterpret_cast<TTrap*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, trap->Message);
    std::longjmp(trap->Jump, 1);
}

jpeg_error_mgr* Install(TTrap& trap) {
    jpeg_std_error(&trap.Manager);
    trap.Manager.error_exit = JumpOut;
    // The default handler prints warnings to stderr; damaged input would fill the test log with
    // them.
    trap.Manager.output_message = [](j_common_ptr) {};
    return &trap.Manager;
}

J_COLOR_SPACE InputSpace(int channels) {
    switch (channels) {
        case 1:
            return JCS_GRAYSCALE;
        case 3:
            return JCS_RGB;
        case 4:
            return JCS_CMYK;
        // With JCS_UNKNOWN libjpeg stores the components unconverted, which is how a two-channel
        // file comes about.
        default:
            return JCS_UNKNOWN;
    }
}

// The output pointer and size belong to the caller, so they can still be freed after a jump. No
// local here has a destructor that longjmp would skip.
bool RunEncode(jpeg_compress_struct& cinfo, TTrap& trap, const TJpegFixture& f, unsigned char** out,
               unsigned long* size) {
    if (setjmp(trap.Jump)) return false;
    cinfo.err = Install(trap);
    jpeg_create_compress(&cinfo);
    // libjpeg allocates the buffer with malloc and may replace it as it grows; the caller frees
    // whatever the pointer holds at the end.
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = static_cast<JDIMENSION>(f.Width);
    cinfo.image_height = static_cast<JDIMENSION>(f.Height);
    cinfo.input_components = f.Channels;
    cinfo.in_color_space = InputSpace(f.Channels);
    // The defaults depend on in_color_space and reset the coding options, so the colour space goes
    // before this call and each override after it.
    jpeg_set_defaults(&cinfo);
    if (f.Channels == 4) {
        jpeg_set_colorspace(&cinfo, f.Ycck ? JCS_YCCK : JCS_CMYK);
        // jpeg_set_colorspace turns the Adobe marker on for both four-channel spaces, so the
        // fixture's choice must come after it.
        cinfo.write_Adobe_marker = f.AdobeMarker;
    }
    jpeg_set_quality(&cinfo, f.Quality, TRUE);
    if (f.Progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = f.Arithmetic;
    cinfo.restart_in_rows = f.RestartRows;
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(f.Width) * f.Channels;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(f.Pixels.data() + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

void RecordHeader(const jpeg_decompress_struct& cinfo, TDecodedJpeg& d) {
    d.FileComponents = cinfo.num_components;
    d.ColourSpace = cinfo.jpeg_color_space;
    // The bound of 4 is the size of the sampling arrays, as a file may declare more components.
    for (int c = 0; c < cinfo.num_components && c < 4; ++c) {
        d.HSampling[c] = cinfo.comp_info[c].h_samp_factor;
        d.VSampling[c] = cinfo.comp_info[c].v_samp_factor;
    }
    // The slot is null when no quantisation table came before the first scan; the header still
    // reads, and LumaQuant stays empty.
    if (cinfo.quant_tbl_ptrs[0] != nullptr)
        d.LumaQuant.assign(cinfo.quant_tbl_ptrs[0]->quantval,
                           cinfo.quant_tbl_ptrs[0]->quantval + 64);
    for (auto* m = cinfo.marker_list; m != nullptr; m = m->next)
        if (m->marker == JPEG_COM)
            d.Comments.emplace_back(reinterpret_cast<const char*>(m->data), m->data_length);
}

bool RunDecode(jpeg_decompress_struct& cinfo, TTrap& trap, const std::vector<std::uint8_t>& bytes,
               int outChannels, int scaleDenominator, TDecodedJpeg& d) {
    if (setjmp(trap.Jump)) return false;
    cinfo.err = Install(trap);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Must come before jpeg_read_header, which otherwise skips comment segments without keeping
    // them.
    jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    // Recorded now because jpeg_finish_decompress releases the marker list.
    RecordHeader(cinfo, d);
    cinfo.out_color_space = outChannels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(scaleDenominator);
    jpeg_start_decompress(&cinfo);
    d.Width = static_cast<int>(cinfo.output_width);
    d.Height = static_cast<int>(cinfo.output_height);
    d.Channels = cinfo.output_components;
    const std::size_t stride = static_cast<std::size_t>(d.Width) * d.Channels;
    d.Pixels.resize(stride * d.Height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = d.Pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// Bilinear between the corners a, b (top) and c, d (bottom), rounded to nearest. Red in the middle
// of 3 x 3: top and bottom are both 127.5, giving 128. A side of one pixel takes the left or top
// corner instead of dividing by zero.
std::uint8_t Blend(int a, int b, int c, int d, int x, int y, int w, int h) {
    const double fx = w > 1 ? double(x) / (w - 1) : 0, fy = h > 1 ? double(y) / (h - 1) : 0;
    const double top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return static_cast<std::uint8_t>(top + (bottom - top) * fy + 0.5);
}

// Walks the marker segments before the image data; calls visit(offset, code, length).
template <typename Visit>
void WalkSegments(const std::vector<std::uint8_t>& bytes, Visit visit) {
    std::size_t p = 2;
    while (p + 4 <= bytes.size() && bytes[p] == 0xFF) {
        const std::uint8_t code = bytes[p + 1];
        const std::size_t length = (std::size_t{bytes[p + 2]} << 8) | bytes[p + 3];
        if (!visit(p, code, length + 2) || code == 0xDA) return;
        // The stored length counts its own two bytes but not the marker's: a length of 67 means 69
        // bytes to the next marker. After a start-of-scan this no longer holds, so the walk ends
        // there.
        p += length + 2;
    }
}

}  // namespace

std::vector<std::uint8_t> EncodeFixture(const TJpegFixture& fixture) {
    // Zeroed, so that destroying it after an early failure finds no memory manager to release.
    jpeg_compress_struct cinfo{};
    TTrap trap{};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = RunEncode(cinfo, trap, fixture, &out, &size);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes;
    if (ok) bytes.assign(out, out + size);
    std::free(out);
    if (!ok) throw std::runtime_error(std::string("libjpeg: ") + trap.Message);
    return bytes;
}

std::vector<std::uint8_t> CornerGradient(int width, int height, int channels) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t r = Blend(255, 0, 0, 255, x, y, width, height);
            const std::uint8_t g = Blend(0, 255, 0, 255, x, y, width, height);
            const std::uint8_t b = Blend(0, 0, 255, 255, x, y, width, height);
            if (channels == 1) {
                // Integer luma weights with rounding: pure red gives (76245 + 500) / 1000 = 76.
                pixels.push_back(
                    static_cast<std::uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000));
            } else {
                // Any channel count other than 1 gets three values a pixel, so fixtures with two
                // or four channels fill Pixels themselves.
                pixels.insert(pixels.end(), {r, g, b});
            }
        }
    return pixels;
}

TJpegFixture Gradient(int width, int height, int channels) {
    TJpegFixture f;
    f.Width = width;
    f.Height = height;
    f.Channels = channels;
    f.Pixels = CornerGradient(width, height, channels);
    return f;
}

TDecodedJpeg DecodeReference(const std::vector<std::uint8_t>& bytes, int outChannels,
                             int scaleDenominator) {
    jpeg_decompress_struct cinfo{};
    TTrap trap{};
    TDecodedJpeg decoded;
    const bool ok = RunDecode(cinfo, trap, bytes, outChannels, scaleDenominator, decoded);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) throw std::runtime_error(std::string("libjpeg: ") + trap.Message);
    return decoded;
}

std::size_t FindMarker(const std::vector<std::uint8_t>& bytes, std::uint8_t code) {
    std::size_t found = std::string::npos;
    WalkSegments(bytes, [&](std::size_t offset, std::uint8_t c, std::size_t) {
        if (c == code) found = offset;
        return found == std::string::npos;
    });
    return found;
}

std::vector<std::size_t> ScanOffsets(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::size_t> scans;
    std::size_t p = 2;
    // A file cut inside coded data leaves p on its last byte, which ends this loop too.
    while (p + 4 <= bytes.size() && bytes[p] == 0xFF && bytes[p + 1] != 0xD9) {
        const std::size_t length = (std::size_t{bytes[p + 2]} << 8) | bytes[p + 3];
        const bool scan = bytes[p + 1] == 0xDA;
        if (scan) scans.push_back(p);
        p += length + 2;
        // Inside coded data 0xFF is followed only by 0 or a restart marker.
        while (scan && p + 1 < bytes.size() &&
               !(bytes[p] == 0xFF && bytes[p + 1] != 0 && (bytes[p + 1] & 0xF8) != 0xD0))
            ++p;
    }
    return scans;
}

std::vector<std::uint8_t> WithoutSegments(const std::vector<std::uint8_t>& bytes,
                                          std::uint8_t code) {
    std::vector<std::uint8_t> kept(bytes.begin(), bytes.begin() + 2);
    std::size_t rest = 2;
    WalkSegments(bytes, [&](std::size_t offset, std::uint8_t c, std::size_t length) {
        // Returning before rest moves leaves it at the start-of-scan marker; everything from there
        // on is copied in one piece.
        if (c == 0xDA) return false;
        if (c != code)
            kept.insert(kept.end(), bytes.begin() + offset, bytes.begin() + offset + length);
        rest = offset + length;
        return true;
    });
    kept.insert(kept.end(), bytes.begin() + rest, bytes.end());
    return kept;
}

}  // namespace bowmend::test
