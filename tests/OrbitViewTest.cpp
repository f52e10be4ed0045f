// The generator's scanner over the ellipsoid: detector rows a pixel apart at nadir and
// scans that meet there without gap or overlap, while at the swath's edges each scan
// reaches back over the one before, as the bow-tie needs.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tools/OrbitView.h"

namespace bowmend::tools {
namespace {

// Great-circle distance on a sphere of the mean radius: ample for steps of a few km.
double DistanceKm(const TGroundPoint& a, const TGroundPoint& b) {
    constexpr double degree = std::numbers::pi / 180;
    const double dlat = (b.Latitude - a.Latitude) * degree;
    const double dlon = std::remainder(b.Longitude - a.Longitude, 360.0) * degree;
    const double h = std::pow(std::sin(dlat / 2), 2) + std::cos(a.Latitude * degree) *
                                                           std::cos(b.Latitude * degree) *
                                                           std::pow(std::sin(dlon / 2), 2);
    return 2 * 6371.0 * std::asin(std::sqrt(h));
}

// Along the track, southwards: positive where b lies beyond a.
double AheadKm(const TGroundPoint& a, const TGroundPoint& b) {
    return std::copysign(DistanceKm(a, b), a.Latitude - b.Latitude);
}

class OrbitViewTest : public testing::TestWithParam<TResolution> {};

TEST_P(OrbitViewTest, ScansMeetAtNadirAndOverlapAtTheEdges) {
    const TScanModel model(GetParam());
    const TOrbitView view(model, 40.0, 15.0);
    const int s = model.DetectorRows;
    const double edge = model.MaxScanAngle;
    const TGroundPoint first = view.Look(3, 0, 0), last = view.Look(3, s - 1, 0);
    const TGroundPoint next = view.Look(4, 0, 0);
    EXPECT_NEAR(AheadKm(first, last) / (s - 1), model.PixelKm, 0.02 * model.PixelKm);
    EXPECT_NEAR(AheadKm(last, next), model.PixelKm, 0.05 * model.PixelKm);
    // At the edge a row's footprint is about twice as long, so the next scan begins
    // behind where this one ended.
    const TGroundPoint edgeLast = view.Look(3, s - 1, edge), edgeNext = view.Look(4, 0, edge);
    const double edgeRow = AheadKm(view.Look(3, 0, edge), edgeLast) / (s - 1);
    EXPECT_GT(edgeRow, 1.8 * model.PixelKm);
    EXPECT_LT(AheadKm(edgeLast, edgeNext), -0.3 * s * model.PixelKm);
}

INSTANTIATE_TEST_SUITE_P(Classes, OrbitViewTest,
                         testing::Values(TResolution::Class250m, TResolution::Class500m,
                                         TResolution::Class1km, TResolution::Class2km),
                         [](const auto& info) {
                             return "Class" + std::string(ClassOf(info.param).Name);
                         });

TEST(OrbitView, APassAcrossLongitude180KeepsItsLongitudesInRange) {
    const TScanModel model(TResolution::Class1km);
    const TOrbitView view(model, 40.0, 178.0);
    bool east = false, west = false;
    for (int column = 0; column < model.Columns; column += 10) {
        const double lon = view.Look(0, 0, model.ScanAngle(column)).Longitude;
        EXPECT_GE(lon, -180.0);
        EXPECT_LT(lon, 180.0);
        east |= lon > 179;
        west |= lon < -179;
    }
    EXPECT_TRUE(east && west);
}

}  // namespace
}  // namespace bowmend::tools
