// BMP variants that are only shown: 1, 4, 16 and 32 bits, bit fields and run-length
// data, all decoded into opaque 32-bit pixels. Pixels the data does not reach stay 0.

#include <algorithm>
#include <bit>
#include <cstring>

#include "BMPReader.h"

namespace bowmend {

namespace {

// Maps file rows and colours to the 32-bit image for all the decoders. It keeps references only,
// so the layout and the image must outlive it, and constructing it replaces the image's pixels.
class TDisplayTarget {
public:
    TDisplayTarget(const TBmpLayout& layout, TExtBitmap& image) : FLayout(layout), FImage(image) {
        image.Allocate(layout.Width, layout.Height, TPixelFormat::pf32bit);
    }
    // fileRow counts in the file's order.
    std::uint8_t* Row(int fileRow) {
        return FImage.ScanLine(FLayout.BottomUp ? FLayout.Height - 1 - fileRow : fileRow);
    }
    static void Put(std::uint8_t* row, int x, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = 255;
    }
    void PutIndex(std::uint8_t* row, int x, unsigned index) const {
        // An index beyond the colour table becomes opaque black, unlike a pixel that was never
        // reached, whose alpha is 0 too.
        if (index >= FLayout.Colours.size()) return Put(row, x, 0, 0, 0);
        const TPaletteEntry& e = FLayout.Colours[index];
        Put(row, x, e.Red, e.Green, e.Blue);
    }
    int Width() const { return FLayout.Width; }
    int Height() const { return FLayout.Height; }

private:
    const TBmpLayout& FLayout;
    TExtBitmap& FImage;
};

// One colour channel under a bit mask, scaled to 0..255.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    // 64 bits wide because a mask may cover all 32 bits, and the product with 255 must still fit.
    std::uint64_t Max = 0;
    explicit TChannel(std::uint32_t mask) : Mask(mask) {
        // An empty mask leaves Max at 0, which the call operator tests before it divides.
        if (mask == 0) return;
        Shift = std::countr_zero(mask);
        Max = (std::uint64_t{mask} >> Shift);
    }
    std::uint8_t operator()(std::uint32_t value) const {
        if (Max == 0) return 0;
        const std::uint64_t v = (value & Mask) >> Shift;
        // Adding half of Max rounds to the nearest: under mask 0x7C00 Max is 31, and 16 becomes
        // (4080 + 15) / 31 = 132.
        return static_cast<std::uint8_t>((v * 255 + Max / 2) / Max);
    }
};

// Rows of plain data that the bytes do not hold whole.
int RowsBeyond(const TBmpLayout& layout, std::size_t stride, std::size_t bytes) {
    // A width of 0 makes the stride 0, which must not reach the division.
    if (stride == 0) return 0;
    const std::size_t whole = bytes / stride;
    // A row cut short counts as missing even though its first pixels are decoded: with a stride of
    // 8 and a height of 10, 60 bytes hold 7 whole rows, so 3 are reported.
    return whole >= std::size_t(layout.Height) ? 0 : layout.Height - static_cast<int>(whole);
}

int DecodeIndexed(const TBmpLayout& layout, std::span<const std::uint8_t> data,
                  TDisplayTarget& target) {
    const int bits = layout.Info.biBitCount;
    // Rows are padded to 32 bits: 10 pixels of 4 bits give (40 + 31) / 32 * 4 = 8 bytes.
    const std::size_t stride = (std::size_t(layout.Width) * bits + 31) / 32 * 4;
    for (int i = 0; i < target.Height(); ++i) {
        const std::size_t start = i * stride;
        if (start >= data.size()) break;
        const std::uint8_t* src = data.data() + start;
        const std::size_t have = std::min(stride, data.size() - start);
        std::uint8_t* row = target.Row(i);
        for (int x = 0; x < target.Width(); ++x) {
            const std::size_t bit = std::size_t(x) * bits;
            if (bit / 8 >= have) break;
            // The leftmost pixel sits in the highest bits. At 1 bit, pixel 10 is in byte 1 with
            // shift 8 - 1 - 2 = 5. This needs a depth that divides 8, so that no pixel crosses a
            // byte.
            const unsigned shift = 8 - bits - bit % 8;
            target.PutIndex(row, x, (src[bit / 8] >> shift) & ((1u << bits) - 1));
        }
    }
    return RowsBeyond(layout, stride, data.size());
}

int DecodeMasked(const TBmpLayout& layout, std::span<const std::uint8_t> data,
                 TDisplayTarget& target) {
    const int bytes = layout.Info.biBitCount / 8;
    std::uint32_t masks[3] = {layout.Masks[0], layout.Masks[1], layout.Masks[2]};
    // Plain data uses fixed masks, five bits a channel at 16 bits and eight at 32; the layout's
    // masks count only for other compression values.
    if (layout.Info.biCompression == BI_RGB) {
        const bool wide = bytes == 4;
        masks[0] = wide ? 0xFF0000 : 0x7C00;
        masks[1] = wide ? 0x00FF00 : 0x03E0;
        masks[2] = wide ? 0x0000FF : 0x001F;
    }
    const TChannel red(masks[0]), green(masks[1]), blue(masks[2]);
    const std::size_t stride = (std::size_t(layout.Width) * bytes + 3) / 4 * 4;
    for (int i = 0; i < target.Height(); ++i) {
        const std::size_t start = i * stride;
        if (start >= data.size()) break;
        std::uint8_t* row = target.Row(i);
        for (int x = 0; x < target.Width(); ++x) {
            const std::size_t at = start + std::size_t(x) * bytes;
            // The whole pixel must be there, since Get16 and Get32 read all its bytes.
            if (at + bytes > data.size()) break;
            const std::uint32_t v = bytes == 2 ? Get16(&data[at]) : Get32(&data[at]);
            TDisplayTarget::Put(row, x, red(v), green(v), blue(v));
        }
    }
    return RowsBeyond(layout, stride, data.size());
}

// Run-length data: 8 bits (one index a byte) or 4 bits (two a byte, high nibble first).
class TRunLengthDecoder {
public:
    TRunLengthDecoder(std::span<const std::uint8_t> data, TDisplayTarget& target, bool fourBits)
        : FData(data), FTarget(target), FFourBits(fourBits) {}

    // Returns the rows not reached: none after an end-of-bitmap code, which leaves
    // the rest as it is by design; from the row in progress on when the data ran out.
    int Run() {
        // Codes come in pairs, so a single byte left over ends the run.
        while (FPos + 1 < FData.size() && FY < FTarget.Height()) {
            const std::uint8_t count = FData[FPos], value = FData[FPos + 1];
            FPos += 2;
            // A count of 0 introduces an escape. Escape returns false both for the end code and
            // for data cut short; FEnded tells the two apart.
            if (count > 0)
                Repeat(count, value);
            else if (!Escape(value))
                return FEnded ? 0 : RowsLeft();
        }
        return RowsLeft();
    }

private:
    int RowsLeft() const {
        // A row filled to its width counts as done even without an end-of-line code. The result is
        // held at 0 because a move can take FY past the height.
        const int done = FY + (FX >= FTarget.Width() ? 1 : 0);
        return std::max(0, FTarget.Height() - done);
    }

    // The column never runs past the width, so no count of escapes can overflow it.
    void Plot(unsigned index) {
        // Surplus pixels are dropped, not carried into the next row.
        if (FX >= FTarget.Width() || FY >= FTarget.Height()) return;
        FTarget.PutIndex(FTarget.Row(FY), FX, index);
        ++FX;
    }
    void Repeat(int count, std::uint8_t value) {
        // With 4 bits the two nibbles alternate: count 5 with value 0x12 draws 1, 2, 1, 2, 1.
        for (int k = 0; k < count && FX < FTarget.Width(); ++k)
            Plot(FFourBits ? ((k % 2 == 0) ? value >> 4 : value & 15) : value);
    }
    bool Escape(std::uint8_t code) {
        switch (code) {
            case 0:
                FX = 0;
                ++FY;
                return true;
            case 1:
                FEnded = true;
                return false;
            case 2:
                // A move needs both its bytes, right then down. The column stops at the width,
                // while FY may pass the height, which ends Run.
                if (FPos + 1 >= FData.size()) return false;
                FX = std::min(FX + FData[FPos], FTarget.Width());
                FY += FData[FPos + 1];
                FPos += 2;
                return true;
            default:
                // Codes 3 to 255 are themselves the number of literal pixels that follow.
                return Absolute(code);
        }
    }
    bool Absolute(int count) {
        // Five 4-bit pixels take 3 bytes. A run whose bytes are not all present is refused before
        // any pixel is drawn.
        const std::size_t bytes = FFourBits ? (count + 1) / 2 : count;
        if (FPos + bytes > FData.size()) return false;
        for (int k = 0; k < count; ++k) {
            const std::uint8_t b = FData[FPos + (FFourBits ? k / 2 : k)];
            Plot(FFourBits ? ((k % 2 == 0) ? b >> 4 : b & 15) : b);
        }
        // 3 bytes advance the position by 4. That may step past the end of the data, which the
        // loop test in Run catches.
        FPos += (bytes + 1) / 2 * 2;  // runs end on a 16-bit boundary
        return true;
    }

    std::span<const std::uint8_t> FData;
    TDisplayTarget& FTarget;
    bool FFourBits;
    std::size_t FPos = 0;
    int FX = 0, FY = 0;
    bool FEnded = false;
};

}  // namespace

int DecodeDisplayBmp(const TBmpLayout& layout, std::span<const std::uint8_t> data,
                     TExtBitmap& image) {
    // Allocates the image, so this has to come before any decoding.
    TDisplayTarget target(layout, image);
    switch (layout.Info.biCompression) {
        case BI_RLE8:
        case BI_RLE4:
            // The compression value alone decides between 8 and 4 bits here; biBitCount is not
            // consulted.
            return TRunLengthDecoder(data, target, layout.Info.biCompression == BI_RLE4).Run();
        default:
            if (layout.Info.biBitCount <= 8) return DecodeIndexed(layout, data, target);
            return DecodeMasked(layout, data, target);
    }
}

}  // namespace bowmend
