#pragma once
// The instrument in one place: the resolution classes with their scan heights, ground
// pixel sizes and known swath widths, the orbit, and the phase range.

#include <array>
#include <optional>
#include <string_view>

namespace bowmend {

// In the order of the window's list; no selection is no class at all.
enum class TResolution { Class250m, Class500m, Class1km, Class2km, Class4km };

struct TResolutionClass {
    std::string_view Name;
    int ScanHeight;  // detector rows per scan; 0: no bands, the source is copied
    double PixelKm;  // ground size of a pixel at nadir; 0: no geometry step
    int SwathWidth;  // columns of a full swath; 0: none known
};

inline constexpr std::array<TResolutionClass, 5> ResolutionClasses = {{
    {.Name = "250m", .ScanHeight = 40, .PixelKm = 0.25, .SwathWidth = 5416},
    {.Name = "500m", .ScanHeight = 20, .PixelKm = 0.5, .SwathWidth = 2708},
    {.Name = "1km", .ScanHeight = 10, .PixelKm = 1.0, .SwathWidth = 1354},
    {.Name = "2km", .ScanHeight = 5, .PixelKm = 2.0, .SwathWidth = 677},
    {.Name = "4km", .ScanHeight = 0, .PixelKm = 0, .SwathWidth = 0},
}};
inline constexpr int ResolutionCount = static_cast<int>(ResolutionClasses.size());

// The 250 m class flew at a higher orbit when its images were exactly this wide.
inline constexpr int EarlyOrbitWidth = 8192;
inline constexpr double OrbitAltitudeKm = 705.0;
inline constexpr double EarlyOrbitAltitudeKm = 830.0;
inline constexpr long double EarthRadiusKm = 6378.135L;
inline constexpr double MaxScanAngle = 0.9599310885968813;  // 55 degrees

// Rows the first scan starts above the image.
inline constexpr int MinPhase = 0;
inline constexpr int MaxPhase = 39;
inline constexpr int DefaultPhase = 3;

// The row the first whole scan of s rows starts at under a phase: a file whose scans
// start at row r has phase (s - r) mod s.
constexpr int FirstWholeScanRow(int phase, int s) { return ((-phase) % s + s) % s; }

constexpr const TResolutionClass& ClassOf(TResolution r) {
    return ResolutionClasses[static_cast<std::size_t>(r)];
}
constexpr std::string_view ResolutionName(TResolution r) { return ClassOf(r).Name; }
// The class at a list index, or none for an index outside the list.
std::optional<TResolution> ResolutionAt(int index);
constexpr int IndexOf(std::optional<TResolution> r) { return r ? static_cast<int>(*r) : -1; }
std::optional<TResolution> ResolutionNamed(std::string_view name);

// Rows per scan band; none for "4km" and for no class, whose source is copied.
std::optional<int> ScanHeight(std::optional<TResolution> resolution);

// Ground pixel size and satellite altitude of a class that reaches the geometry step.
struct TGroundSampling {
    double PixelKm;
    double AltitudeKm;
};
std::optional<TGroundSampling> GroundSampling(std::optional<TResolution> resolution,
                                              int imageWidth);

}  // namespace bowmend
