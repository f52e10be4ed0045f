#pragma once
// The planes of 8-bit science samples without special values, corrected the picture
// way (SamplePictures.h) over rows that arrive top to bottom: three bands as one colour
// picture, any other count band by band as grey pictures, all walked together, each
// through the dark-row repair and Geometry of a streamed picture. Each result row of
// every band is handed on in order.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/CorrectionSettings.h"
#include "engine/core/RunScope.h"
#include "raster/image/SampleRows.h"

namespace bowmend {

class TColumnResampler;
class TSampleSourceRows;

class TPicturePlaneStream {
public:
    // Result row of band `band`; the rows of each band come in order.
    using TEmit = std::function<void(int band, const std::uint8_t* row)>;

    // rows' samples are 8-bit, and settings has bands for their width (a class with a
    // scan height, two columns or more).
    TPicturePlaneStream(TSampleSourceRows& rows, const TCorrectionSettings& settings, int threads);
    ~TPicturePlaneStream();

    int ResultWidth() const;
    int BandCount() const;
    // The next rows of every band; false, having done nothing, after the last.
    bool Step(const TEmit& emit, TProgressReport& report);

private:
    struct TPicture;

    TSampleSourceRows& FRows;
    std::unique_ptr<TColumnResampler> FGeometry;
    std::vector<std::unique_ptr<TPicture>> FPictures;
    TEmit FEmit;
    TProgress FNoProgress;
    TProgressReport FQuiet{FNoProgress};
    bool FBegun = false, FDone = false;
};

}  // namespace bowmend
