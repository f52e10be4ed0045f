/*
 * Makes a granule by looking at the generated ground through a scan model. MakeL1BGranule sets the
 * dimensions first, because all sizes derive from them, then fills the samples of each field, the
 * scaling and the geolocation. ScanField and Place ask the same kind of model for angles and
 * distances, which keeps the coordinates in line with the samples. Sample and SetScaling share
 * ReflectanceScale, so the stored scales decode the stored integers.
 */
#include "L1BScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "GroundScene.h"
#include "ScanModel.h"
#include "engine/core/Parallel.h"

namespace bowmend::tools {

namespace {

// Indexed like L1BFields; the two must keep the same order.
constexpr std::array<TResolution, 3> FieldResolutions = {
    TResolution::Class250m, TResolution::Class500m, TResolution::Class1km};

// Bright clouds pass the largest scaled integer in this band only, so a few pixels
// are saturated and most are not.
constexpr int SaturatingField = 0, SaturatingBand = 1;
// Twice the green of a cloud, 245, gives about 37995 and saturates; a road's 210 gives about 32612
// and still fits.
constexpr double SaturatingGain = 2.0;
// Indices, not band numbers: rows 3, 13, 23 and so on of the fifth band at 1 km, named "12".
constexpr int DeadField = 2, DeadBand = 4, DeadDetector = 3;

constexpr float ReflectanceOffset = 316.9722f;
constexpr double LatitudeAtStart = 40.0, LongitudeAtNadir = 15.0;
constexpr double KmPerDegree = 111.2;

// Each band of a field has its own scale, so a reader must not reuse another band's. Field 2, band
// 14 gets 5.0e-5 x 1.48 = 7.4e-5.
float ReflectanceScale(int field, int band) {
    return 5.0e-5f * (1.0f + 0.1f * static_cast<float>(field) + 0.02f * static_cast<float>(band));
}

// Appends, so it must run just once on a granule.
void SetScaling(TL1BGranule& g) {
    for (int f = 0; f < 3; ++f) {
        TL1BScaling& s = g.Scaling[std::size_t(f)];
        for (int b = 0; b < L1BFields[std::size_t(f)].Bands; ++b) {
            s.ReflectanceScales.push_back(ReflectanceScale(f, b));
            s.ReflectanceOffsets.push_back(ReflectanceOffset);
            // Solar irradiance over pi, roughly, turns reflectance into radiance.
            s.RadianceScales.push_back(ReflectanceScale(f, b) * 500.0f);
            s.RadianceOffsets.push_back(ReflectanceOffset);
        }
    }
}

double Reflectance(const TRgb& c, int field, int band) {
    const double channels[3] = {c.R, c.G, c.B};
    const double gain = field == SaturatingField && band == SaturatingBand ? SaturatingGain : 1.0;
    // Rotates the colour channels through the bands: field 1, band 1 takes index 2, blue.
    return gain * channels[(band + field) % 3] / 255.0;
}

// The last scan lost its last tenth of frames.
bool Missing(const TL1BGranule& g, int field, int row, int column) {
    const TL1BFieldLayout& l = L1BFields[std::size_t(field)];
    // Rows and columns are reduced to scans and frames, so each field loses the same stretch of
    // ground. Of 1354 frames the last 135 go, from frame 1219 on, which is column 4876 at 250 m.
    // At least one frame is lost however few there are.
    return row / l.RowsPerScan == g.Scans - 1 &&
           column / l.ColumnsPerFrame >= g.Frames - std::max(1, g.Frames / 10);
}

std::uint16_t Sample(const TL1BGranule& g, int field, int band, int row, int column,
                     const TRgb& colour) {
    // The order of the tests sets precedence: a missing frame is fill even on the dead detector's
    // row, and neither gets as far as the saturation test.
    if (Missing(g, field, row, column)) return L1BFillValue;
    if (field == DeadField && band == DeadBand &&
        row % L1BFields[std::size_t(field)].RowsPerScan == DeadDetector)
        return L1BDeadDetector;
    // Inverts reflectance = scale x (value - offset); black gives 317, not 0.
    const double value = std::round(
        Reflectance(colour, field, band) / ReflectanceScale(field, band) + ReflectanceOffset);
    // Tested before the cast, since larger values would read as flags or not fit 16 bits.
    if (value > L1BValidMax) return L1BSaturated;
    return static_cast<std::uint16_t>(std::max(0.0, value));
}

void ScanField(TL1BGranule& g, int field, const TGroundScene& scene) {
    const TL1BFieldLayout& l = L1BFields[std::size_t(field)];
    TScanModel model(FieldResolutions[std::size_t(field)]);
    model.Columns = g.Columns(field);
    const int rows = g.Rows(field), columns = g.Columns(field);
    const std::size_t plane = std::size_t(rows) * std::size_t(columns);
    std::vector<std::uint16_t>& samples = g.Samples[std::size_t(field)];
    // Sized before the parallel loop, so that no worker reallocates; each pixel writes only its
    // own elements, one in each band's plane.
    samples.resize(plane * std::size_t(l.Bands));
    ParallelFor(0, rows, 0, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y)
            for (int x = 0; x < columns; ++x) {
                const double angle = model.ScanAngle(x);
                // The colour is the costly part, so it is computed once per pixel and shared by
                // the bands.
                const TRgb colour =
                    scene.Colour(model.CrossTrackKm(angle),
                                 model.AlongTrackKm(y / l.RowsPerScan, y % l.RowsPerScan, angle));
                for (int b = 0; b < l.Bands; ++b)
                    samples[std::size_t(b) * plane + std::size_t(y) * std::size_t(columns) +
                            std::size_t(x)] = Sample(g, field, b, y, x, colour);
            }
    });
}

// A track heading north; where the detector of this row and column of the field looks.
void Place(TL1BGranule& g, int field, int row, int column) {
    // Appends to both lists, so the order of calls is the storage order.
    const int rowsPerScan = L1BFields[std::size_t(field)].RowsPerScan;
    TScanModel model(FieldResolutions[std::size_t(field)]);
    model.Columns = g.Columns(field);
    const double angle = model.ScanAngle(column);
    const double latitude =
        LatitudeAtStart +
        model.AlongTrackKm(row / rowsPerScan, row % rowsPerScan, angle) / KmPerDegree;
    // Needs the latitude first, as a degree of longitude shrinks with its cosine: about 85 km at
    // 40 degrees.
    const double longitude =
        LongitudeAtNadir +
        model.CrossTrackKm(angle) / (KmPerDegree * std::cos(latitude * std::numbers::pi / 180));
    g.Latitude.push_back(static_cast<float>(latitude));
    g.Longitude.push_back(static_cast<float>(longitude));
}

// Every 5 km, the 1 km pixel at its centre; or every sample of the geolocation's field.
void Locate(TL1BGranule& g) {
    constexpr int Field1km = 2;
    for (int r = 0; r < g.GeoRows(); ++r)
        for (int c = 0; c < g.GeoColumns(); ++c) {
            // Index r = 3 gives row 17, which is row 7 of the second scan. The last column can
            // overshoot and is held at the edge: 1351 frames give 271 columns, and c = 270 would
            // ask for 1352 where 1350 is the last.
            if (g.GeoField >= 0)
                Place(g, g.GeoField, r, c);
            else
                Place(g, Field1km, 2 + 5 * r, std::min(2 + 5 * c, g.Frames - 1));
        }
}

}  // namespace

TL1BGranule MakeL1BGranule(const TL1BSceneOptions& options) {
    TL1BGranule g;
    g.Scans = options.Scans;
    g.Frames = options.Frames;
    g.GeoField = options.GeoField;
    const TGroundScene scene(options.Seed);
    for (int f = 0; f < 3; ++f) ScanField(g, f, scene);
    SetScaling(g);
    Locate(g);
    return g;
}

}  // namespace bowmend::tools
