#pragma once
// A swath made by scanning a ground scene with the scanner model, with the disguises
// real files bring: sensor noise, detector striping, featureless scenes, night, crops,
// flips and grey pictures. The same options always give the same pixels.

#include <cstdint>
#include <string_view>
#include <vector>

#include "GroundScene.h"
#include "ScanModel.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend::tools {

struct TSwathOptions {
    TScanModel Model;
    int Rows = 1000;
    int Supersample = 2;
    int Phase = DefaultPhase;  // rows of the first scan above the image
    std::uint32_t Seed = 1;
    TSceneKind Scene = TSceneKind::Ground;
    double Noise = 0;     // standard deviation of the sensor noise, in grey levels
    double Striping = 0;  // gain spread of the detector rows; their pattern repeats
                          // every 10 rows (5 at 2 km), so it also shows inside a scan
    double Night = 0;     // share of the rows, from the bottom, that lie in darkness
    int CropLeft = 0;     // first swath column kept
    int Width = 0;        // columns kept; 0 keeps them up to the swath's right edge
    bool Flip = false;    // upside down, as a descending pass shown north up
    bool Mirror = false;
    bool Grey = false;  // 8-bit grey instead of 24-bit colour
    // Scanned from orbit over the WGS84 ellipsoid, where every sample has a latitude and
    // longitude, instead of over flat ground along the track.
    bool Ellipsoid = false;
    bool Antimeridian = false;  // the orbit's swath crosses longitude 180
};

// Sets columns, detector rows and pixel size for "250m", "500m", "1km" or "2km".
bool SetResolution(TScanModel& model, std::string_view name);

// Throws std::invalid_argument when the crop leaves no column of the swath.
void MakeSwath(const TSwathOptions& options, TExtBitmap& image, int threads = 0);

// The latitude and longitude of every pixel's centre, row by row as MakeSwath lays the
// pixels out; only for a swath scanned over the ellipsoid.
struct TGeolocation {
    std::vector<double> Latitude, Longitude;
};
TGeolocation LocateSwath(const TSwathOptions& options, int threads = 0);

// The phase the finished image shows: a flip moves where its scans begin.
int ShownPhase(const TSwathOptions& options);

}  // namespace bowmend::tools
