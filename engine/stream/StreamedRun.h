#pragma once
// The correction run of RemoveBowTie from a picture's rows into a file's rows, with
// only a few bands of rows in memory: the rows are read ahead on one thread, the
// bands, the dark-row repair and Geometry go on in another, and the file is written
// on a third, so that decoding and encoding overlap. The result is byte for byte what
// the run over whole images gives.

#include <memory>
#include <vector>

#include "BandStream.h"
#include "SourceRows.h"
#include "engine/core/CorrectionSettings.h"
#include "raster/image/PictureRows.h"

namespace bowmend {

class TColumnResampler;

class TStreamedRun {
public:
    // Starts reading the rows at once.
    TStreamedRun(TPictureRowReader& reader, const TCorrectionSettings& settings,
                 const TCorrectionHooks& hooks);
    ~TStreamedRun();

    int ResultWidth() const;
    // Every row through the run into writer, which is left to be committed. Returns
    // how many rows the file's data did not reach. Raises the reader's error first.
    int Run(TPictureRowWriter& writer);
    // After anything failed, before or during Run: raises the reader's error in its
    // place, if reading the rest of the file gives one, as the whole run reads the
    // whole file before anything else can fail.
    void DrainAfterFailure();

private:
    TPictureRowReader& FReader;
    const TCorrectionHooks FHooks;
    TBandStream FBands;
    std::unique_ptr<TColumnResampler> FGeometry;
    TSourceRows FRows;
};

}  // namespace bowmend
