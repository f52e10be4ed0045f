#pragma once
// The image-library calls the remap core relies on, with an image header of our own.
// Rows are interleaved per pixel, row 0 at the top, each row starting on an 8-byte
// boundary.

#include <cstddef>
#include <cstdint>

namespace bowmend {

constexpr int IplDepth8U = 8;    // 8-bit unsigned samples
constexpr int IplDepth32F = 32;  // 32-bit float samples
constexpr int IplInterNearest = 0;
constexpr int IplInterLinear = 1;
// Flags for iplDeallocate.
constexpr int IplFreeHeader = 1;
constexpr int IplFreeData = 2;
constexpr int IplFreeAll = 31;

struct TIplImage {
    int Channels = 0;
    int AlphaChannel = 0;
    int Depth = 0;
    char ColourModel[5] = {};
    char ChannelSequence[5] = {};
    int DataOrder = 0;
    int Origin = 0;
    int Align = 8;
    int Width = 0;
    int Height = 0;
    std::uint8_t* ImageData = nullptr;  // first byte of the top row
    std::size_t WidthStep = 0;          // bytes from one row to the next
    std::size_t ImageSize = 0;          // bytes of pixel memory
};

TIplImage* iplCreateImageHeader(int channels, int alphaChannel, int depth, const char* colourModel,
                                const char* channelSequence, int dataOrder, int origin, int align,
                                int width, int height, void* roi, void* maskRoi, void* imageId,
                                void* tileInfo);
// Attaches pixel memory; when it cannot be had ImageData stays nullptr.
void iplAllocateImage(TIplImage* image, int doFill, int fillValue);
// A one-channel image of 32-bit floats whose content the caller overwrites.
TIplImage* iplCreateImageJaehne(int depth, int width, int height);
TIplImage* iplCloneImage(const TIplImage* image);
// dst(c, r) := src sampled at (xMap(c, r), yMap(c, r)). Linear interpolation rounds
// p0 + w * (p1 - p0) to the nearest integer, halves to even; a position outside the
// source leaves the destination pixel as it was.
void iplRemap(const TIplImage* src, const TIplImage* xMap, const TIplImage* yMap, TIplImage* dst,
              int interpolate);
void iplDeallocate(TIplImage* image, int flags);

// Sample (column, row) of a float map.
inline float& MapSample(const TIplImage& map, int column, int row) {
    return reinterpret_cast<float*>(map.ImageData +
                                    map.WidthStep * static_cast<std::size_t>(row))[column];
}

}  // namespace bowmend
