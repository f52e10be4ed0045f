#include "ViewPyramid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>

namespace bowmend {

namespace {

// Runs rows(first, last) over [0, count) on a few threads, joined before it returns.
template <class TRows>
void SplitRows(int count, const TRows& rows) {
    const int parts = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                 std::max(1, std::min(8, count / 16)));
    std::vector<std::jthread> helpers;
    for (int part = 1; part < parts; ++part)
        helpers.emplace_back([&, part] { rows(count * part / parts, count * (part + 1) / parts); });
    rows(0, count / parts);
}

// Adds a row of pixels Step bytes apart, of which the first Channels bytes count, to the
// sums of the blocks of factor pixels they fall in.
template <int Step, int Channels>
void AddRow(const std::uint8_t* row, int width, int factor, std::uint32_t* sums) {
    for (int first = 0; first < width; first += factor, sums += Channels) {
        const int last = std::min(first + factor, width);
        for (const std::uint8_t* p = row + first * Step; p < row + last * Step; p += Step)
            for (int c = 0; c < Channels; ++c) sums[c] += p[c];
    }
}

// Where the rows of a picture come from and how their pixels lie.
struct TRows {
    int Width = 0, Height = 0;
    int Step = 3;  // bytes from one pixel to the next
    bool Grey = false;
    // Row y as Step-byte pixels; scratch may hold it.
    std::function<const std::uint8_t*(int y, std::vector<std::uint8_t>& scratch)> Row;
};

// Each pixel of the result is the rounded mean of the block of factor x factor pixels
// it stands for; blocks at the right and bottom edges hold fewer.
QImage Reduce(const TRows& rows, int factor) {
    const int channels = rows.Grey ? 1 : 3;
    QImage reduced((rows.Width + factor - 1) / factor, (rows.Height + factor - 1) / factor,
                   rows.Grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    if (reduced.isNull()) return reduced;
    SplitRows(reduced.height(), [&](int first, int last) {
        std::vector<std::uint32_t> sums(std::size_t(reduced.width()) * channels);
        std::vector<std::uint8_t> scratch;
        for (int j = first; j < last; ++j) {
            std::fill(sums.begin(), sums.end(), 0);
            const int top = j * factor, bottom = std::min(top + factor, rows.Height);
            for (int y = top; y < bottom; ++y) {
                const std::uint8_t* row = rows.Row(y, scratch);
                if (rows.Grey)
                    AddRow<1, 1>(row, rows.Width, factor, sums.data());
                else if (rows.Step == 4)
                    AddRow<4, 3>(row, rows.Width, factor, sums.data());
                else
                    AddRow<3, 3>(row, rows.Width, factor, sums.data());
            }
            std::uint8_t* out = reduced.scanLine(j);
            for (int i = 0; i < reduced.width(); ++i) {
                const auto count = static_cast<std::uint32_t>(
                    (bottom - top) * (std::min((i + 1) * factor, rows.Width) - i * factor));
                for (int c = 0; c < channels; ++c, ++out)
                    *out = static_cast<std::uint8_t>(
                        (sums[std::size_t(i) * channels + c] + count / 2) / count);
            }
        }
    });
    return reduced;
}

TRows RowsOf(const TExtBitmap& bitmap) {
    TRows rows;
    rows.Width = bitmap.Width();
    rows.Height = bitmap.Height();
    switch (bitmap.PixelFormat()) {
        case TPixelFormat::pf8bit:
            rows.Grey = bitmap.Palette().empty() || IsGreyRamp(bitmap.Palette());
            rows.Step = rows.Grey ? 1 : 3;
            break;
        case TPixelFormat::pf24bit:
            rows.Step = 3;
            break;
        case TPixelFormat::pf32bit:
            rows.Step = 4;
            break;
    }
    const bool expand = bitmap.PixelFormat() == TPixelFormat::pf8bit && !rows.Grey;
    rows.Row = [&bitmap, expand](int y, std::vector<std::uint8_t>& scratch) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        if (!expand) return row;
        // Palette indices as blue, green, red.
        const TPalette& palette = bitmap.Palette();
        scratch.resize(std::size_t(bitmap.Width()) * 3);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TPaletteEntry& e = palette[std::min<std::size_t>(row[x], palette.size() - 1)];
            scratch[3 * std::size_t(x)] = e.Blue;
            scratch[3 * std::size_t(x) + 1] = e.Green;
            scratch[3 * std::size_t(x) + 2] = e.Red;
        }
        return static_cast<const std::uint8_t*>(scratch.data());
    };
    return rows;
}

TRows RowsOf(const QImage& image) {
    TRows rows;
    rows.Width = image.width();
    rows.Height = image.height();
    rows.Grey = image.format() == QImage::Format_Grayscale8;
    rows.Step = rows.Grey ? 1 : 3;
    rows.Row = [&image](int y, std::vector<std::uint8_t>&) { return image.constScanLine(y); };
    return rows;
}

}  // namespace

// Only the levels asked for are kept, each made from the nearest finer one there is:
// the view fitted to a window never holds the large levels it does not draw from.
const QImage& TViewPyramid::Level(const TExtBitmap& bitmap, int k) {
    static const QImage none;
    if (k < 1 || bitmap.Empty()) return none;
    if (static_cast<int>(FLevels.size()) < k) FLevels.resize(std::size_t(k));
    QImage& level = FLevels[std::size_t(k) - 1];
    if (level.isNull()) {
        int finer = k - 1;
        while (finer > 0 && FLevels[std::size_t(finer) - 1].isNull()) --finer;
        const int factor = 1 << (k - finer);
        level = finer ? Reduce(RowsOf(FLevels[std::size_t(finer) - 1]), factor)
                      : Reduce(RowsOf(bitmap), factor);
    }
    return level;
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
