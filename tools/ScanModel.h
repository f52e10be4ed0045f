#pragma once
// A MODIS-type scanner seen from its orbit: scans of s detector rows sweep +-55
// degrees of scan angle at equal angle steps. Towards the edges each detector sees a
// longer strip of ground along the track, so neighbouring scans overlap there.

namespace bowmend::tools {

struct TScanModel {
    int Columns = 1354;     // samples per scan line
    int DetectorRows = 10;  // rows per scan
    double PixelKm = 1.0;   // ground size of a pixel at nadir
    double AltitudeKm = 705;
    double EarthRadiusKm = 6378.135;
    double MaxScanAngle = 0.9599310885968813;  // 55 degrees

    double ScanAngle(double column) const;
    // Ground distance across the track from nadir, and slant range to that point.
    double CrossTrackKm(double scanAngle) const;
    double SlantRangeKm(double scanAngle) const;
    // Where detector row j of scan k looks along the track, at that scan angle.
    double AlongTrackKm(int scan, double detectorRow, double scanAngle) const;
};

}  // namespace bowmend::tools
