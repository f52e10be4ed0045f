#pragma once
// The scanner flown over the WGS84 ellipsoid: a descending near-polar orbit at the
// model's altitude, each scan a mirror sweep whose detector rows look ahead of and
// behind nadir by equal angles. Where a ray meets the ground gives the latitude and
// longitude of every sample, so the bow-tie overlap comes out of the geometry itself.

#include "ScanModel.h"

namespace bowmend::tools {

struct TGroundPoint {
    double Latitude, Longitude;  // degrees, geodetic; longitude in [-180, 180)
};

class TOrbitView {
public:
    // The first scan's nadir lies at this latitude and longitude.
    TOrbitView(const TScanModel& model, double startLatitude, double startLongitude);

    // Where detector row j (from the scan's first row, fractions allowed) of scan k looks
    // at this scan angle (radians, positive to the right of the track).
    TGroundPoint Look(int scan, double detectorRow, double scanAngle) const;

    // The same point in kilometres east and south of the first nadir, for the ground scene.
    void SceneKm(const TGroundPoint& p, double& xKm, double& yKm) const;

private:
    TScanModel FModel;
    double FNode;     // longitude of the ascending node, radians
    double FStart;    // the first scan's argument of latitude, radians
    double FPerScan;  // the track's advance per scan, radians
    TGroundPoint FOrigin;
};

}  // namespace bowmend::tools
