/*
 * Traces rays from an orbiting satellite to the ellipsoid, in Earth-centred kilometres with the
 * third axis through the poles. The constructor fixes the orbit from the starting point; Look then
 * builds the scan's frame, bends a ray by scan angle and detector row, intersects it with the
 * ground and converts the hit to latitude and longitude. SceneKm flattens such a point for the
 * ground scene. The node stays constant, so the Earth does not turn beneath the orbit.
 */
#include "OrbitView.h"

#include <array>
#include <cmath>
#include <numbers>

namespace bowmend::tools {

namespace {

using TVector = std::array<double, 3>;

constexpr double Pi = std::numbers::pi;
constexpr double Degree = Pi / 180;
constexpr double EquatorKm = 6378.137, Flattening = 1 / 298.257223563;
constexpr double PoleKm = EquatorKm * (1 - Flattening);
constexpr double Eccentricity2 = Flattening * (2 - Flattening);
constexpr double MeanRadiusKm = 6371.0;
constexpr double Inclination = 98.2 * Degree;  // sun-synchronous at this altitude

TVector Add(const TVector& p, double k, const TVector& v) {
    return {p[0] + k * v[0], p[1] + k * v[1], p[2] + k * v[2]};
}
double Dot(const TVector& a, const TVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
TVector Cross(const TVector& a, const TVector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
TVector Unit(const TVector& v) { return Add({0, 0, 0}, 1 / std::sqrt(Dot(v, v)), v); }

// Distance along the ray from p in direction v to the ellipsoid's near side.
double ToGround(const TVector& p, const TVector& v) {
    // Putting p + t v into the ellipsoid's equation gives a quadratic in t, whose smaller root is
    // the near side. The discriminant is held at zero or above, so a ray that misses yields a
    // finite distance instead of NaN.
    const double a2 = EquatorKm * EquatorKm, b2 = PoleKm * PoleKm;
    const double qa = (v[0] * v[0] + v[1] * v[1]) / a2 + v[2] * v[2] / b2;
    const double qb = 2 * ((p[0] * v[0] + p[1] * v[1]) / a2 + p[2] * v[2] / b2);
    const double qc = (p[0] * p[0] + p[1] * p[1]) / a2 + p[2] * p[2] / b2 - 1;
    return (-qb - std::sqrt(std::max(0.0, qb * qb - 4 * qa * qc))) / (2 * qa);
}

// Brings an angle to within half a turn either side of zero: 181 degrees becomes -179.
double Wrapped(double radians) { return std::remainder(radians, 2 * Pi); }

TGroundPoint Geodetic(const TVector& g) {
    // The factor 1 - e² turns the geocentric slope into the geodetic one; this holds only for
    // points on the ellipsoid's surface.
    const double latitude = std::atan2(g[2], (1 - Eccentricity2) * std::hypot(g[0], g[1]));
    double longitude = std::atan2(g[1], g[0]) / Degree;
    // atan2 can return exactly 180 degrees, which the half-open range stores as -180.
    if (longitude >= 180) longitude -= 360;
    return {latitude / Degree, longitude};
}

// The frame of a scan: the satellite, up, along the track and to the right of it.
struct TFrame {
    TVector Satellite, Up, Ahead, Right;
};

TFrame FrameAt(double node, double u, double altitudeKm) {
    const double cn = std::cos(node), sn = std::sin(node), cu = std::cos(u), su = std::sin(u);
    const double ci = std::cos(Inclination), si = std::sin(Inclination);
    // g is the unit direction of the satellite at argument of latitude u, and dg its derivative by
    // u, the direction of flight.
    const TVector g{cn * cu - sn * su * ci, sn * cu + cn * su * ci, su * si};
    const TVector dg{-cn * su - sn * cu * ci, -sn * su + cn * cu * ci, cu * si};
    // From the centre, the smaller root is the negative one, on the far side of the Earth; the
    // factor -1 turns it into the point under g.
    const TVector nadir = Add({0, 0, 0}, ToGround({0, 0, 0}, g) * -1, g);
    // The gradient of the ellipsoid's equation is its surface normal, which differs from the
    // radius except at the equator and the poles.
    const TVector up = Unit({nadir[0] / (EquatorKm * EquatorKm), nadir[1] / (EquatorKm * EquatorKm),
                             nadir[2] / (PoleKm * PoleKm)});
    const TVector ahead = Unit(Add(dg, -Dot(dg, up), up));
    return {Add(nadir, altitudeKm, up), up, ahead, Cross(ahead, up)};
}

}  // namespace

// The asin needs a start latitude within 81.8 degrees of the equator, the highest this inclination
// reaches. A start at 40 degrees gives FStart of about 139.5 degrees.
TOrbitView::TOrbitView(const TScanModel& model, double startLatitude, double startLongitude)
    : FModel(model),
      FNode(0),
      // Descending: past the northern turn, the argument of latitude lies beyond 90 degrees.
      FStart(Pi - std::asin(std::sin(startLatitude * Degree) / std::sin(Inclination))),
      FPerScan(model.DetectorRows * model.PixelKm / MeanRadiusKm),
      FOrigin{startLatitude, startLongitude} {
    // The longitude covered since the node; taking it off places the orbit over startLongitude at
    // FStart.
    const double along = std::atan2(std::cos(Inclination) * std::sin(FStart), std::cos(FStart));
    FNode = startLongitude * Degree - along;
}

TGroundPoint TOrbitView::Look(int scan, double detectorRow, double scanAngle) const {
    const TFrame f = FrameAt(FNode, FStart + (scan + 0.5) * FPerScan, FModel.AltitudeKm);
    // Detector rows fan out along the track by one pixel's angle at nadir each.
    const double tilt =
        (detectorRow + 0.5 - FModel.DetectorRows / 2.0) * FModel.PixelKm / FModel.AltitudeKm;
    // Angle 0 looks straight down and positive angles swing to the right. The axes are
    // orthonormal, so swept and ray keep unit length and ToGround's result is in kilometres.
    const TVector swept =
        Add(Add({0, 0, 0}, -std::cos(scanAngle), f.Up), std::sin(scanAngle), f.Right);
    const TVector ray = Add(Add({0, 0, 0}, std::cos(tilt), swept), std::sin(tilt), f.Ahead);
    return Geodetic(Add(f.Satellite, ToGround(f.Satellite, ray), ray));
}

void TOrbitView::SceneKm(const TGroundPoint& p, double& xKm, double& yKm) const {
    // Wrapping keeps the scene continuous across longitude 180: from an origin at 178, a point at
    // -179 lies 3 degrees east, not 357 west.
    xKm = MeanRadiusKm * std::cos(FOrigin.Latitude * Degree) *
          Wrapped((p.Longitude - FOrigin.Longitude) * Degree);
    yKm = MeanRadiusKm * (FOrigin.Latitude - p.Latitude) * Degree;
}

}  // namespace bowmend::tools
