#pragma once
// Row conversions libjpeg does not offer: four-channel files to what the memory image
// holds, and grey rows to the three channels of a colour file.

#include <cstdint>

#include "IJLTypes.h"

namespace bowmend {

// cmyk: width pixels of C, M, Y, K as libjpeg delivers them. Adobe-inverted files
// store 255 for no ink; the others store 0 for no ink. out takes Grey, BGR, RGB or
// BGRA pixels (alpha 255).
void CmykToMemoryRow(const std::uint8_t* cmyk, std::uint8_t* out, int width, bool adobeInverted,
                     TJpegColour colour);

// Each grey level g becomes g, g, g.
void GreyToRgbRow(const std::uint8_t* grey, std::uint8_t* rgb, int width);

}  // namespace bowmend
