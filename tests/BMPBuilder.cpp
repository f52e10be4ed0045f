/*
 * Turns a recipe into the bytes of a BMP file and supplies the fixed palettes, pixel bytes and
 * filled images that tests compare with. BuildBmp works out every offset first, then fills one
 * buffer in file order: headers, masks, colour table, gap, pixels. It checks no field against
 * another, so a header may contradict what follows it. RandomImage relies on FillPattern and that
 * on Pattern, so one seed gives the same bytes each time.
 */
#include "BMPBuilder.h"

#include <random>

#include "raster/bmp/BMPFormat.h"
#include "raster/image/Streams.h"

namespace bowmend::test {

std::vector<std::uint8_t> BuildBmp(const TBmpRecipe& s) {
    const bool core = s.HeaderSize == 12;
    const std::size_t entry = core ? 3 : 4;
    const std::size_t tableEnd =
        FileHeaderSize + s.HeaderSize + 4 * s.Masks.size() + entry * s.Table.size();
    const std::size_t offBits = tableEnd + s.Gap;
    // The 0xA5 fill survives only in the gap: the headers, masks and table are cleared and written
    // below. With 40 header bytes, 256 entries and a gap of 100, tableEnd is 1078 and offBits is
    // 1178.
    std::vector<std::uint8_t> out(offBits, 0xA5);
    StoreFileHeader({BitmapSignature, static_cast<std::uint32_t>(offBits + s.Pixels.size()), 0, 0,
                     static_cast<std::uint32_t>(offBits)},
                    out.data());
    std::fill(out.begin() + FileHeaderSize, out.begin() + tableEnd, 0);
    std::uint8_t* h = out.data() + FileHeaderSize;
    if (core) {
        Put32(h, 12);
        Put16(h + 4, static_cast<std::uint32_t>(s.Width));
        Put16(h + 6, static_cast<std::uint32_t>(s.Height));
        Put16(h + 8, s.Planes);
        Put16(h + 10, s.Bits);
    } else {
        TBitmapInfoHeader info;
        info.biSize = s.HeaderSize;
        info.biWidth = s.Width;
        info.biHeight = s.Height;
        info.biPlanes = s.Planes;
        info.biBitCount = s.Bits;
        info.biCompression = s.Compression;
        info.biSizeImage = s.SizeImage;
        info.biClrUsed = s.ClrUsed;
        info.biClrImportant = s.ClrImportant;
        // The scratch header has room for at least 40 bytes, so a shorter HeaderSize cuts the
        // stored fields off and a longer one adds zeros.
        std::vector<std::uint8_t> header(std::max<std::size_t>(s.HeaderSize, 40));
        StoreInfoHeader(info, header.data());
        std::copy_n(header.begin(), s.HeaderSize, h);
    }
    std::uint8_t* p = h + s.HeaderSize;
    for (std::uint32_t m : s.Masks) Put32(p, m), p += 4;
    for (const TPaletteEntry& e : s.Table) {
        p[0] = e.Blue, p[1] = e.Green, p[2] = e.Red;
        if (!core) p[3] = 0;
        p += entry;
    }
    out.insert(out.end(), s.Pixels.begin(), s.Pixels.end());
    return out;
}

TPalette TestPalette(int count) {
    TPalette p;
    for (int k = 0; k < count; ++k)
        p.push_back({static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k),
                     static_cast<std::uint8_t>(k / 2), 0});
    return p;
}

std::vector<std::uint8_t> Pattern(std::size_t count, unsigned seed) {
    // The C++ standard fixes what mt19937 yields, so expected values hold on every platform.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

void FillPattern(TExtBitmap& image, unsigned seed) {
    const auto bytes = Pattern(image.Stride() * image.Height(), seed);
    for (int y = 0; y < image.Height(); ++y)
        std::copy_n(bytes.begin() + y * image.Stride(), image.Stride(), image.ScanLine(y));
}

void RandomImage(TExtBitmap& image, TPixelFormat format, int width, int height, unsigned seed) {
    // Format and size come first because FillPattern needs the final stride and height.
    image.SetPixelFormat(format);
    image.SetSize(width, height);
    FillPattern(image, seed);
}

void LoadBytes(TExtBitmap& image, std::span<const std::uint8_t> bytes, std::size_t position) {
    TMemoryStream stream(bytes);
    stream.Seek(position);
    image.LoadFromStream(stream);
}

}  // namespace bowmend::test
