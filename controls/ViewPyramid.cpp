#include "ViewPyramid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>

namespace bowmend {

namespace {

// Each output pixel is the rounded mean of a 2 x 2 block of two rows whose pixels lie
// Step bytes apart and have Channels bytes that count; an odd last column pairs with
// itself.
template <int Step, int Channels>
void HalveRows(const std::uint8_t* top, const std::uint8_t* bottom, int width, std::uint8_t* out) {
    for (int i = 0; i + 1 < width; i += 2, top += 2 * Step, bottom += 2 * Step)
        for (int c = 0; c < Channels; ++c)
            *out++ = static_cast<std::uint8_t>(
                (top[c] + top[c + Step] + bottom[c] + bottom[c + Step] + 2) >> 2);
    if (width % 2)
        for (int c = 0; c < Channels; ++c)
            *out++ = static_cast<std::uint8_t>((top[c] + bottom[c] + 1) >> 1);
}

// Runs rows(first, last) over [0, count) on a few threads, joined before it returns.
template <class TRows>
void SplitRows(int count, const TRows& rows) {
    const int parts = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                 std::max(1, std::min(8, count / 64)));
    std::vector<std::jthread> helpers;
    for (int part = 1; part < parts; ++part)
        helpers.emplace_back([&, part] { rows(count * part / parts, count * (part + 1) / parts); });
    rows(0, count / parts);
}

bool IsGrey(const TExtBitmap& bitmap) {
    return bitmap.PixelFormat() == TPixelFormat::pf8bit &&
           (bitmap.Palette().empty() || IsGreyRamp(bitmap.Palette()));
}

// An 8-bit row of palette indices as blue, green, red.
void ExpandRow(const std::uint8_t* row, int width, const TPalette& palette, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, out += 3) {
        const TPaletteEntry& e = palette[std::min<std::size_t>(row[x], palette.size() - 1)];
        out[0] = e.Blue;
        out[1] = e.Green;
        out[2] = e.Red;
    }
}

QImage HalveBitmap(const TExtBitmap& bitmap) {
    const int w = bitmap.Width(), h = bitmap.Height();
    const bool grey = IsGrey(bitmap);
    QImage half((w + 1) / 2, (h + 1) / 2, grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    if (half.isNull()) return half;
    SplitRows(half.height(), [&](int first, int last) {
        std::vector<std::uint8_t> expanded(grey ? 0 : std::size_t(w) * 6);
        for (int j = first; j < last; ++j) {
            const std::uint8_t* top = bitmap.ScanLine(2 * j);
            const std::uint8_t* bottom = bitmap.ScanLine(std::min(2 * j + 1, h - 1));
            std::uint8_t* out = half.scanLine(j);
            switch (bitmap.PixelFormat()) {
                case TPixelFormat::pf8bit:
                    if (grey) {
                        HalveRows<1, 1>(top, bottom, w, out);
                    } else {
                        ExpandRow(top, w, bitmap.Palette(), expanded.data());
                        ExpandRow(bottom, w, bitmap.Palette(), expanded.data() + 3 * w);
                        HalveRows<3, 3>(expanded.data(), expanded.data() + 3 * w, w, out);
                    }
                    break;
                case TPixelFormat::pf24bit:
                    HalveRows<3, 3>(top, bottom, w, out);
                    break;
                case TPixelFormat::pf32bit:
                    HalveRows<4, 3>(top, bottom, w, out);
                    break;
            }
        }
    });
    return half;
}

QImage HalveImage(const QImage& image) {
    const int w = image.width(), h = image.height();
    QImage half((w + 1) / 2, (h + 1) / 2, image.format());
    if (half.isNull()) return half;
    const bool grey = image.format() == QImage::Format_Grayscale8;
    SplitRows(half.height(), [&](int first, int last) {
        for (int j = first; j < last; ++j) {
            const std::uint8_t* top = image.constScanLine(2 * j);
            const std::uint8_t* bottom = image.constScanLine(std::min(2 * j + 1, h - 1));
            if (grey)
                HalveRows<1, 1>(top, bottom, w, half.scanLine(j));
            else
                HalveRows<3, 3>(top, bottom, w, half.scanLine(j));
        }
    });
    return half;
}

}  // namespace

const QImage& TViewPyramid::Level(const TExtBitmap& bitmap, int k) {
    static const QImage none;
    if (k < 1 || bitmap.Empty()) return none;
    while (static_cast<int>(FLevels.size()) < k) {
        QImage next = FLevels.empty() ? HalveBitmap(bitmap) : HalveImage(FLevels.back());
        if (next.isNull()) return none;
        FLevels.push_back(std::move(next));
    }
    return FLevels[std::size_t(k) - 1];
}

std::size_t TViewPyramid::Bytes() const {
    std::size_t bytes = 0;
    for (const QImage& level : FLevels) bytes += static_cast<std::size_t>(level.sizeInBytes());
    return bytes;
}

int PyramidLevelFor(double zoom) {
    if (!(zoom > 0) || zoom > 0.5) return 0;
    // A hair of tolerance, so that 50 % and 25 % draw their level pixel for pixel.
    return std::min(30, static_cast<int>(std::floor(std::log2(1 / zoom) + 1e-9)));
}

}  // namespace bowmend
