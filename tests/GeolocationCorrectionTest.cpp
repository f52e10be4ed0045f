// Geolocation corrected with its data: latitudes exactly as a float64 band of data,
// longitudes blended on the circle (the same as a field that never crosses the
// antimeridian, wrapped back), fill never blended into either.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "engine/samples/GeolocationCorrection.h"
#include "engine/samples/SampleCorrection.h"
#include "platform/Exceptions.h"

namespace bowmend {
namespace {

constexpr double Fill = -999.0;

using TField = std::function<double(int x, int y)>;

TSampleImage Image(int width, int height, const TField& field, std::optional<double> fill = {}) {
    TSampleImage image;
    image.Allocate(width, height, 1, TSampleType::Float64);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.RowAs<double>(0, y)[x] = field(x, y);
    image.BandInfo[0].Special.Fill = fill;
    return image;
}

TSampleImage Corrected(const TSampleImage& source, const TCorrectionSettings& settings) {
    TSampleImage result;
    RemoveBowTie(source, result, settings, BatchHooks(1));
    return result;
}

double Wrapped(double v) { return v - 360.0 * std::floor((v + 180.0) / 360.0); }

// A swath whose longitudes run from 170 to 190 across it and drift down it, with the
// bow-tie's backward steps at every scan boundary.
double Longitude(int x, int y) { return 170.0 + 0.3 * x + 0.01 * (y % 40) - 0.002 * y; }
double Latitude(int x, int y) { return 60.0 - 0.01 * (y % 40) + 0.004 * y + 0.001 * x; }

struct TCase {
    std::string Name;
    TCorrectionSettings Settings;
};

std::vector<TCase> Cases() {
    TCorrectionSettings plain, geometry, phase, preview, km;
    geometry.CorrectGeometry = true;
    phase.Phase = 13;
    preview.Full = false;
    km.Resolution = TResolution::Class1km;
    km.CorrectGeometry = true;
    return {{"250m", plain},
            {"250m geometry", geometry},
            {"phase 13", phase},
            {"preview", preview},
            {"1km geometry", km}};
}

TEST(GeolocationCorrection, LatitudesAreTheDataBandsCorrection) {
    for (const TCase& c : Cases()) {
        const TSampleImage lat = Image(64, 160, Latitude, Fill);
        const TSampleImage lon = Image(64, 160, Longitude);
        const TGeolocationImages result = CorrectGeolocation(lat, lon, c.Settings, BatchHooks(1));
        const TSampleImage expected = Corrected(lat, c.Settings);
        ASSERT_EQ(result.Latitude.Width(), expected.Width()) << c.Name;
        ASSERT_EQ(result.Longitude.Width(), expected.Width()) << c.Name;
        EXPECT_EQ(std::memcmp(result.Latitude.Plane(0), expected.Plane(0), expected.PlaneBytes()),
                  0)
            << c.Name;
    }
}

// 179.9 and -179.9 blend to about 180, never to 0: the result is that of the same
// field never wrapped, wrapped back afterwards.
TEST(GeolocationCorrection, LongitudesBlendOnTheCircle) {
    for (const TCase& c : Cases()) {
        const TSampleImage lat = Image(64, 160, Latitude);
        const TSampleImage lon =
            Image(64, 160, [](int x, int y) { return Wrapped(Longitude(x, y)); });
        const TSampleImage unwrapped = Image(64, 160, Longitude);
        const TSampleImage result =
            CorrectGeolocation(lat, lon, c.Settings, BatchHooks(1)).Longitude;
        const TSampleImage expected = Corrected(unwrapped, c.Settings);
        for (int y = 0; y < result.Height(); ++y)
            for (int x = 0; x < result.Width(); ++x) {
                const double got = result.RowAs<double>(0, y)[x];
                ASSERT_GE(got, -180.0) << c.Name << " at " << x << "," << y;
                ASSERT_LT(got, 180.0) << c.Name << " at " << x << "," << y;
                ASSERT_NEAR(got, Wrapped(expected.RowAs<double>(0, y)[x]), 1e-9)
                    << c.Name << " at " << x << "," << y;
            }
    }
}

TEST(GeolocationCorrection, TwoSamplesAcrossTheAntimeridianMeetAt180) {
    // Every other scan at -179.9, the others at 179.9: every blend lies between.
    const auto across = [](int, int y) { return (y / 40) % 2 ? -179.9 : 179.9; };
    const TSampleImage lat = Image(32, 160, [](int, int) { return 0.0; });
    const TSampleImage lon = Image(32, 160, across);
    TCorrectionSettings settings;
    settings.CorrectGeometry = true;
    const TSampleImage result = CorrectGeolocation(lat, lon, settings, BatchHooks(1)).Longitude;
    for (int y = 0; y < result.Height(); ++y)
        for (int x = 0; x < result.Width(); ++x)
            ASSERT_GT(std::abs(result.RowAs<double>(0, y)[x]), 179.89) << x << "," << y;
}

// Fill stays fill and is never blended: every other sample lies within the valid
// samples' span, in both, and the latitudes' fill falls where the data's would.
TEST(GeolocationCorrection, FillIsNeverBlended) {
    const auto holes = [](const TField& field) {
        return [field](int x, int y) {
            return (x * 7 + y * 3) % 11 == 0 || (y >= 50 && y < 58) ? Fill : field(x, y);
        };
    };
    for (const TCase& c : Cases()) {
        TSampleImage lat = Image(64, 160, holes(Latitude), Fill);
        TSampleImage lon =
            Image(64, 160, holes([](int x, int y) { return Wrapped(Longitude(x, y)); }), Fill);
        lon.BandInfo[0].Special.ValidMin = -180.0;
        lon.BandInfo[0].Special.ValidMax = 180.0;
        const TGeolocationImages result = CorrectGeolocation(lat, lon, c.Settings, BatchHooks(1));
        const TSampleImage expected = Corrected(lat, c.Settings);
        for (int y = 0; y < result.Latitude.Height(); ++y)
            for (int x = 0; x < result.Latitude.Width(); ++x) {
                const double la = result.Latitude.RowAs<double>(0, y)[x];
                const double lo = result.Longitude.RowAs<double>(0, y)[x];
                ASSERT_EQ(la == Fill, expected.RowAs<double>(0, y)[x] == Fill)
                    << c.Name << " at " << x << "," << y;
                if (la != Fill) ASSERT_GT(la, 59.0) << c.Name << " at " << x << "," << y;
                if (lo != Fill) ASSERT_GT(std::abs(lo), 160.0) << c.Name << " at " << x << "," << y;
            }
        EXPECT_EQ(result.Longitude.BandInfo[0].Special.Fill, Fill) << c.Name;
    }
}

TEST(GeolocationCorrection, RefusesWhatIsNoGeolocation) {
    const TSampleImage lat = Image(8, 80, Latitude);
    const TSampleImage narrow = Image(7, 80, Longitude);
    TSampleImage floats;
    floats.Allocate(8, 80, 1, TSampleType::Float32);
    EXPECT_THROW(CorrectGeolocation(lat, narrow, {}, BatchHooks(1)), EInvalidGraphic);
    EXPECT_THROW(CorrectGeolocation(lat, floats, {}, BatchHooks(1)), EInvalidGraphic);
}

}  // namespace
}  // namespace bowmend
