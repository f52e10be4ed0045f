#pragma once
// The correction run of science samples (SampleCorrection.h) from a file's rows into a
// file's rows, with only a few scan bands of rows in memory: the same result, byte for
// byte, as the run over whole images. The reader decodes ahead in its own process;
// with two threads or more the rows are corrected on a thread of their own while the
// writer encodes the rows done before.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "SampleSourceRows.h"
#include "engine/core/CorrectionSettings.h"
#include "engine/core/RunScope.h"
#include "raster/image/SampleRows.h"

namespace bowmend {

class TPicturePlaneStream;
class TSampleBandStream;
class TSampleRowResampler;

class TSampleRun final : public TSampleBlocks {
public:
    // Raises EInvalidGraphic, before any row is read, for a result the whole run would
    // refuse as too large.
    TSampleRun(TSampleRowReader& reader, const TCorrectionSettings& settings,
               const TCorrectionHooks& hooks);
    ~TSampleRun() override;

    // The result's size, type and bands, with the source's band information and
    // metadata, and its georeference only where the width is kept.
    const TSampleHeader& ResultHeader() const { return FResult; }
    // Every row through the run into writer, which puts the file in place.
    void Run(TSampleRowWriter& writer);
    // After anything failed, before or during Run: raises the reader's error in its
    // place, if reading the rest of the file gives one, as the whole run reads the
    // whole file before anything else can fail.
    void DrainAfterFailure();

    TSampleBlock Next() override;
    void Done() override;

private:
    struct TBlock {
        int Index = 0;
        std::vector<std::uint8_t> Bytes;
    };

    // The next result rows of every band; false when all are made.
    bool Step();
    void Produce();
    // Where band b's next result row goes, and that it is there.
    std::uint8_t* Slot(int band);
    void Added(int band);
    std::uint8_t* RowOf(TBlock& block, int band, int row) const;
    TSampleBlock BlockOf(const TBlock& block) const;
    void Stop();

    TSampleSourceRows FRows;
    TCorrectionHooks FHooks;
    TSampleHeader FResult;
    std::size_t FResultRowBytes;
    TProgressReport FReport;
    std::unique_ptr<TSampleBandStream> FSamples;
    std::unique_ptr<TSampleRowResampler> FGeometry;
    std::unique_ptr<TPicturePlaneStream> FPictures;
    int FBandCount = 0;
    bool FCopied = false;  // no bands: rows copied as they are

    // Blocks of result rows: the producer fills the open ones band by band; a block
    // every band has filled goes to the writer.
    int FBlockRows = 1;
    bool FThreaded = false;
    std::vector<int> FAdded;  // rows added per band
    std::deque<std::unique_ptr<TBlock>> FOpen;
    std::unique_ptr<TBlock> FTaken;  // the writer's
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::unique_ptr<TBlock>> FReady;
    std::vector<std::unique_ptr<TBlock>> FFree;
    int FMade = 0;
    bool FProduced = false, FStop = false;
    std::exception_ptr FError;
    std::thread FProducer;
};

}  // namespace bowmend
