/*
 * Solves the triangle of Earth's centre, satellite and ground point by the law of sines, turning
 * scan angles into ground distances on a sphere.
 */
#include "ScanModel.h"

#include <algorithm>
#include <cmath>

namespace bowmend::tools {

namespace {
// The angle at the Earth's centre between nadir and the point seen at scan angle a.
double CentralAngle(const TScanModel& m, double a) {
    const double ratio = (m.EarthRadiusKm + m.AltitudeKm) / m.EarthRadiusKm;
    return std::asin(std::min(1.0, ratio * std::sin(a))) - a;
}
}  // namespace

double TScanModel::ScanAngle(double column) const {
    // Column 0 maps to -MaxScanAngle and the last column to +MaxScanAngle, so at least two columns
    // are needed.
    const double half = (Columns - 1) / 2.0;
    return (column - half) / half * MaxScanAngle;
}

double TScanModel::CrossTrackKm(double a) const { return EarthRadiusKm * CentralAngle(*this, a); }

double TScanModel::SlantRangeKm(double a) const {
    // At nadir the formula below would be 0/0.
    if (std::abs(a) < 1e-12) return AltitudeKm;
    return EarthRadiusKm * std::sin(CentralAngle(*this, a)) / std::sin(a);
}

double TScanModel::AlongTrackKm(int scan, double detectorRow, double a) const {
    const double centre = (scan + 0.5) * DetectorRows * PixelKm;
    // With 10 rows, row 0 lies 4.5 pixels before the centre at nadir, and 9 where the slant range
    // is twice the altitude.
    const double offset = (detectorRow + 0.5 - DetectorRows / 2.0) * PixelKm;
    return centre + offset * SlantRangeKm(a) / AltitudeKm;
}

}  // namespace bowmend::tools
