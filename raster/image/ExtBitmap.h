#pragma once
// TExtBitmap: the one raster image class of the program. Rows are padded to 4 bytes
// and always lie top-down in memory (row 0 first); the bottom-up order of BMP files is
// handled by the file code alone.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PixelFormat.h"

namespace bowmend {

class TInputFile;
class TStream;
// The image library's header; only the bridge below needs its definition.
struct TIplImage;

class TExtBitmap {
public:
    TExtBitmap() = default;
    virtual ~TExtBitmap();
    // Pixel buffers can be huge: copies are made only on purpose, through Assign.
    TExtBitmap(const TExtBitmap&) = delete;
    TExtBitmap& operator=(const TExtBitmap&) = delete;
    // Moving hands over the pixels; the brush and the change handler stay behind.
    TExtBitmap(TExtBitmap&& other) noexcept { Swap(other); }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    // Keep the pixels that still fit at the top left; new area takes the brush colour.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // Converts the pixels by colour; switching to 8 bits installs the grey ramp.
    void SetPixelFormat(TPixelFormat format);

    std::size_t Stride() const { return RowStride(FWidth, FPixelFormat); }
    // Row 0 is the top row. Raises EInvalidGraphic for an index outside the image.
    std::uint8_t* ScanLine(int row);
    const std::uint8_t* ScanLine(int row) const;

    const TPalette& Palette() const { return FPalette; }
    // An empty palette removes the colour table.
    void SetPalette(TPalette palette);

    TColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor colour) { FBrushColor = colour; }
    void FillRect(const TRect& rect);
    // Draws source unscaled with its top-left corner at (x, y), clipped, by colour.
    void Draw(int x, int y, const TExtBitmap& source);
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor colour);

    void Assign(const TExtBitmap& source);
    // Tells whoever shows the image that its pixels changed.
    void Modified();
    std::function<void()> OnChange;

    // Resolution fields of the BMP header, kept from a loaded file.
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;
    // Set by the file readers: how many rows the data of a cut-off file did not reach
    // (the last ones in the file's order: the top rows of a bottom-up BMP), 0 when the
    // file was whole.
    int MissingRows = 0;
    // Set by the file readers: the decoder's words for damage found in the data of a file
    // read all the same (a bad code, scans that never came), empty when there was none.
    std::string Damage;

    // BMP files.
    virtual void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName);
    // Hands the BMP file's bytes to sink in order.
    void SaveToSink(const std::function<void(const void*, std::size_t)>& sink) const;

    // Bridge to the image library. The caller releases what it gets with iplDeallocate(31).
    TIplImage* MakeBlankIPL(std::int32_t width, std::int32_t height);
    TIplImage* CopyToIPL(std::int32_t width, std::int32_t height, std::int32_t dx, std::int32_t dy);
    TIplImage* MakeIPL();
    void AssignFromIPL(const TIplImage* image);
    void SetGreyPalette();

    // For decoders: a new zero-filled buffer of that size and format, palette kept.
    void Allocate(int width, int height, TPixelFormat format);
    // Exchanges everything but the brush and the change handler.
    void Swap(TExtBitmap& other) noexcept;

private:
    void ReleasePixels() noexcept;
    void Resize(int width, int height);

    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = TPixelFormat::pf24bit;
    std::uint8_t* FPixels = nullptr;
    std::size_t FBytes = 0;
    TPalette FPalette;
    TColor FBrushColor = clWhite;
};

// LoadFromFile for callers that show errors: what it raises, with "Cannot read "NAME": "
// before the reason where the reason does not name the file already.
void LoadBmpFile(TExtBitmap& image, const std::string& fileName);
void LoadBmpFile(TExtBitmap& image, const TInputFile& file);

}  // namespace bowmend
