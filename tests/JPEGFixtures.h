#pragma once
// JPEG files made and read with libjpeg directly, so that the codec layer is checked
// against the codec itself and never against its own other half.

#include <cstdint>
#include <string>
#include <vector>

namespace bowmend::test {

// What a fixture file holds and how it is coded.
struct TJpegFixture {
    int Width = 0;
    int Height = 0;
    int Channels = 3;  // 1 grey, 3 RGB, 4 CMYK (values as written), 2 of no colour space
    std::vector<std::uint8_t> Pixels;  // top-down, tightly packed
    int Quality = 95;
    bool Ycck = false;        // four channels stored as YCCK rather than CMYK
    bool AdobeMarker = true;  // four channels only: written with the marker
    bool Progressive = false;
    bool Arithmetic = false;
    int RestartRows = 0;
};

std::vector<std::uint8_t> EncodeFixture(const TJpegFixture& fixture);

// Corners red (top left), green (top right), blue (bottom left), white (bottom right),
// blended between: an upside-down or mirrored image shows at once.
std::vector<std::uint8_t> CornerGradient(int width, int height, int channels);
// A fixture of that gradient, coded with the fixture's defaults.
TJpegFixture Gradient(int width, int height, int channels);

struct TDecodedJpeg {
    int Width = 0;
    int Height = 0;
    int Channels = 0;  // of Pixels
    int FileComponents = 0;
    int ColourSpace = 0;  // libjpeg's J_COLOR_SPACE of the file
    int HSampling[4] = {};
    int VSampling[4] = {};
    std::vector<std::uint16_t> LumaQuant;  // the first quantisation table
    std::vector<std::string> Comments;
    std::vector<std::uint8_t> Pixels;  // top-down, tightly packed
};

// outChannels 1 gives grey, 3 gives RGB. scaleDenominator 1, 2, 4 or 8.
TDecodedJpeg DecodeReference(const std::vector<std::uint8_t>& bytes, int outChannels,
                             int scaleDenominator = 1);

// The offset of the first marker with this code (0xFFxx), or npos.
std::size_t FindMarker(const std::vector<std::uint8_t>& bytes, std::uint8_t code);
// The offset of every start-of-scan marker, the entropy-coded data skipped.
std::vector<std::size_t> ScanOffsets(const std::vector<std::uint8_t>& bytes);
// The bytes without every marker segment with this code.
std::vector<std::uint8_t> WithoutSegments(const std::vector<std::uint8_t>& bytes,
                                          std::uint8_t code);

}  // namespace bowmend::test
