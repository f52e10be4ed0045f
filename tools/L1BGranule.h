#pragma once
// The data of a small file laid out like a MODIS Level 1B granule: the reflective-band
// fields EV_250_RefSB, EV_500_RefSB and EV_1KM_RefSB (band, row, column; 16-bit scaled
// integers), their scaling, and Latitude/Longitude every 5 km or at every sample of a field.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bowmend::tools {

// Scaled integers above the valid range say why a pixel holds no measurement.
inline constexpr std::uint16_t L1BValidMax = 32767;
inline constexpr std::uint16_t L1BFillValue = 65535;
inline constexpr std::uint16_t L1BSaturated = 65533;
inline constexpr std::uint16_t L1BDeadDetector = 65531;

struct TL1BFieldLayout {
    std::string_view Name;
    std::string_view BandDimension, RowDimension, ColumnDimension;
    std::string_view BandNames;  // "1,2": the instrument's band numbers
    std::string_view LongName;
    int Bands;
    int RowsPerScan;      // detector rows
    int ColumnsPerFrame;  // samples per 1 km frame
};

inline constexpr std::array<TL1BFieldLayout, 3> L1BFields = {{
    {"EV_250_RefSB", "Band_250M", "40*nscans", "4*Max_EV_frames", "1,2",
     "Earth View 250M Reflective Solar Bands Scaled Integers", 2, 40, 4},
    {"EV_500_RefSB", "Band_500M", "20*nscans", "2*Max_EV_frames", "3,4,5,6,7",
     "Earth View 500M Reflective Solar Bands Scaled Integers", 5, 20, 2},
    {"EV_1KM_RefSB", "Band_1KM_RefSB", "10*nscans", "Max_EV_frames",
     "8,9,10,11,12,13lo,13hi,14lo,14hi,15,16,17,18,19,26",
     "Earth View 1KM Reflective Solar Bands Scaled Integers", 15, 10, 1},
}};
inline constexpr std::string_view L1BSwathName = "MODIS_SWATH_Type_L1B";

// Per band: reflectance = scale x (value - offset), radiance likewise.
struct TL1BScaling {
    std::vector<float> ReflectanceScales, ReflectanceOffsets, RadianceScales, RadianceOffsets;
};

struct TL1BGranule {
    int Scans = 0;   // along the track
    int Frames = 0;  // 1 km samples across it
    // Per field of L1BFields: Bands planes of Rows x Columns, band by band, row by row;
    // a field without samples is left out of the file.
    std::array<std::vector<std::uint16_t>, 3> Samples;
    std::array<TL1BScaling, 3> Scaling;
    // GeoRows x GeoColumns, at 1 km rows and columns 2, 7, 12, ... or, with a GeoField,
    // at every sample of that field; none for a file without geolocation.
    std::vector<float> Latitude, Longitude;
    int GeoField = -1;

    std::vector<int> Fields() const {
        std::vector<int> fields;
        for (int f = 0; f < 3; ++f)
            if (!Samples[std::size_t(f)].empty()) fields.push_back(f);
        return fields;
    }
    bool HasGeolocation() const { return !Latitude.empty() || !Longitude.empty(); }

    int Rows(int field) const { return L1BFields[std::size_t(field)].RowsPerScan * Scans; }
    int Columns(int field) const { return L1BFields[std::size_t(field)].ColumnsPerFrame * Frames; }
    int GeoRows() const { return GeoField < 0 ? 2 * Scans : Rows(GeoField); }
    int GeoColumns() const { return GeoField < 0 ? (Frames + 4) / 5 : Columns(GeoField); }
};

// Plain HDF4 scientific datasets of the same names and attributes, for readers that
// know no swaths.
enum class TL1BLayout { Swath, ScientificDatasets };

}  // namespace bowmend::tools
