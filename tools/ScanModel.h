#pragma once
// A MODIS-type scanner seen from its orbit: scans of s detector rows sweep +-55
// degrees of scan angle at equal angle steps. Towards the edges each detector sees a
// longer strip of ground along the track, so neighbouring scans overlap there.

#include "engine/core/Resolution.h"

namespace bowmend::tools {

struct TScanModel {
    TScanModel() : TScanModel(TResolution::Class1km) {}
    explicit TScanModel(TResolution r)
        : Columns(ClassOf(r).SwathWidth),
          DetectorRows(ClassOf(r).ScanHeight),
          PixelKm(ClassOf(r).PixelKm) {}

    int Columns;       // samples per scan line
    int DetectorRows;  // rows per scan
    double PixelKm;    // ground size of a pixel at nadir
    double AltitudeKm = OrbitAltitudeKm;
    double EarthRadiusKm = static_cast<double>(bowmend::EarthRadiusKm);
    double MaxScanAngle = bowmend::MaxScanAngle;

    double ScanAngle(double column) const;
    // Ground distance across the track from nadir, and slant range to that point.
    double CrossTrackKm(double scanAngle) const;
    double SlantRangeKm(double scanAngle) const;
    // Where detector row j of scan k looks along the track, at that scan angle.
    double AlongTrackKm(int scan, double detectorRow, double scanAngle) const;
};

}  // namespace bowmend::tools
