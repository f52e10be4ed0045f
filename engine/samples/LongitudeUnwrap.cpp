/*
 * Moves longitudes between the wrapped form and one that is continuous along a column or a row, so
 * that blending neighbours does not cross a jump of 360 degrees. Invalid samples are marked first,
 * unwrapping then follows the valid ones, and wrapping at the end restores [-180, 180) and turns
 * NaN into the fill value if there is one.
 */
#include "LongitudeUnwrap.h"

#include <cmath>
#include <vector>

namespace bowmend {

namespace {

// v moved by whole turns to within 180 degrees of reference.
double Around(double v, double reference) {
    const double turns = std::round((v - reference) / 360.0);
    return turns == 0 ? v : v - 360.0 * turns;
}

// Ignores any valid range, since unwrapped values may rightly lie beyond it.
bool Valid(double v, const TSpecialValues& special) {
    return !std::isnan(v) && !std::isinf(v) && !(special.Fill && v == *special.Fill);
}

}  // namespace

TSpecialValues UnwrappedSpecial(const TSpecialValues& special) {
    TSpecialValues unwrapped;
    // Only the fill value carries over; range limits would reject samples such as 181.
    unwrapped.Fill = special.Fill;
    return unwrapped;
}

void MarkOutsideRange(TSampleImage& longitude, const TSpecialValues& special) {
    if (!special.ValidMin && !special.ValidMax) return;
    for (int y = 0; y < longitude.Height(); ++y) {
        double* row = longitude.RowAs<double>(0, y);
        // Fill samples stay as they are, and WrapLongitudes later turns the NaNs into that same
        // value.
        for (int x = 0; x < longitude.Width(); ++x)
            if (special.IsSpecial(row[x]) && !(special.Fill && row[x] == *special.Fill))
                row[x] = std::nan("");
    }
}

void UnwrapColumns(TSampleImage& longitude, const TSpecialValues& special) {
    // The last valid sample above, per column; NaN before the first.
    std::vector<double> above(std::size_t(longitude.Width()), std::nan(""));
    for (int y = 0; y < longitude.Height(); ++y) {
        double* row = longitude.RowAs<double>(0, y);
        for (int x = 0; x < longitude.Width(); ++x) {
            if (!Valid(row[x], special)) continue;
            double& reference = above[std::size_t(x)];
            // The reference is the sample after its own move, so turns add up: 170, -175, -160
            // become 170, 185, 200. Invalid samples are skipped and the reference carries on
            // across the gap.
            if (!std::isnan(reference)) row[x] = Around(row[x], reference);
            reference = row[x];
        }
    }
}

void UnwrapRows(TSampleImage& longitude, const TSpecialValues& special) {
    for (int y = 0; y < longitude.Height(); ++y) {
        double* row = longitude.RowAs<double>(0, y);
        double reference = std::nan("");
        for (int x = 0; x < longitude.Width(); ++x) {
            if (!Valid(row[x], special)) continue;
            if (!std::isnan(reference)) row[x] = Around(row[x], reference);
            reference = row[x];
        }
    }
}

void WrapLongitudes(TSampleImage& longitude, const TSpecialValues& special) {
    for (int y = 0; y < longitude.Height(); ++y) {
        double* row = longitude.RowAs<double>(0, y);
        for (int x = 0; x < longitude.Width(); ++x) {
            double& v = row[x];
            if (std::isnan(v)) {
                if (special.Fill) v = *special.Fill;
            } else if (Valid(v, special) && (v < -180.0 || v >= 180.0)) {
                // 185 gives floor(365 / 360) = 1 turn and becomes -175; 180 itself becomes -180.
                v -= 360.0 * std::floor((v + 180.0) / 360.0);
                if (v >= 180.0) v -= 360.0;  // a value just below a whole turn rounds up
            }
        }
    }
}

}  // namespace bowmend
