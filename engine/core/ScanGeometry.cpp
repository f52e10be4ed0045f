// Column positions are computed in extended precision with the roundings of the model.

#include "ScanGeometry.h"

#include <cmath>

namespace bowmend {

namespace {

// Scan angle under which ground pixel i is seen, and its table entry.
struct TColumnPoint {
    double Alpha;
    float Position;
};

// Ground distance from nadir to the pixel's middle, divided by the earth's radius, gives the angle
// at the earth's centre; the arctangent turns that into the angle at the satellite. Position is
// scaled so that 55 degrees falls at hw - 1.
TColumnPoint ColumnPoint(int i, const TGroundSampling& sampling, int hw) {
    const double g = static_cast<double>((i + 0.5L) * sampling.PixelKm);
    const double theta = static_cast<double>(g / EarthRadiusKm);
    const long double t = theta;
    const double alpha = static_cast<double>(
        std::atan(std::sin(t) / ((1 - std::cos(t)) + sampling.AltitudeKm / EarthRadiusKm)));
    const float position =
        static_cast<float>(static_cast<long double>(hw - 1) * alpha / MaxScanAngle);
    return {alpha, position};
}

}  // namespace

std::vector<float> ColumnTable(std::optional<TResolution> resolution, int width) {
    const auto sampling = GroundSampling(resolution, width);
    if (!sampling) return {};
    const int hw = width % 2 == 0 ? width / 2 : (width + 1) / 2;
    std::vector<float> right;
    for (int i = 0;; ++i) {
        const TColumnPoint point = ColumnPoint(i, *sampling, hw);
        right.push_back(point.Position);
        // Tested after the push, so the first point past 55 degrees is still in the table.
        if (!(point.Alpha <= MaxScanAngle)) break;
    }
    const std::size_t n = right.size();
    std::vector<float> table(2 * n);
    for (std::size_t j = 0; j < n; ++j) {
        table[n + j] = right[j];
        // The left half mirrors the right: a, b, c becomes -c, -b, -a, a, b, c, so the size is
        // always even.
        table[j] = -right[n - 1 - j];
    }
    // Moves nadir from 0 to the swath centre, 676.5 for 1354 columns.
    for (float& entry : table) entry = static_cast<float>(entry + (hw - 0.5L));
    return table;
}

int ResultWidth(int sourceWidth, const TCorrectionSettings& settings) {
    if (!settings.CorrectGeometry || sourceWidth < 2 || !ScanHeight(settings.Resolution))
        return sourceWidth;
    // Counting the entries of the real table keeps this width equal to the one ColumnTable yields.
    const auto table = ColumnTable(settings.Resolution, sourceWidth);
    return table.empty() ? sourceWidth : static_cast<int>(table.size());
}

}  // namespace bowmend
