#pragma once
// The kinds of files a correction reads and writes. ImageFiles.h says how each is told
// and written; Plan.h which kind a result is written as.

#include <string_view>

namespace bowmend {

// Cog: a cloud-optimised GeoTIFF, written only, and only where asked for by name.
// NetCDF: a CF file of the corrected variables and their geolocation, written only.
enum class TImageKind { Bmp, Jpeg, GeoTIFF, Png, Cog, NetCDF };

// Whether files of this kind hold science samples (TSampleImage) rather than pictures.
constexpr bool HoldsSamples(TImageKind kind) {
    return kind == TImageKind::GeoTIFF || kind == TImageKind::Png || kind == TImageKind::Cog ||
           kind == TImageKind::NetCDF;
}
std::string_view KindName(TImageKind kind);  // "BMP", "JPEG", "GeoTIFF", "PNG", "COG", "netCDF"

}  // namespace bowmend
