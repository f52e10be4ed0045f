/*
 * Corrects a file's sample rows and serves them to a writer in blocks of FBlockRows rows. The
 * constructor picks one of three ways: picture planes, the sample band walk or a plain copy. Step
 * makes rows that way, Slot finds each its place in an open block, Added moves full blocks to
 * FReady, and Next hands them to the writer. With two threads or more Produce loops over Step on
 * its own thread, and FLock guards the lists and flags both sides use; otherwise Next calls Step
 * itself.
 */
#include "SampleRun.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "PicturePlaneStream.h"
#include "SampleBandStream.h"
#include "engine/core/Parallel.h"
#include "engine/core/ResultSize.h"
#include "engine/core/ScanGeometry.h"
#include "engine/samples/SampleCorrection.h"
#include "engine/samples/SampleGeometry.h"

namespace bowmend {

namespace {

// Blocks of result rows in memory at once when the rows are made on a thread of their
// own: one the writer encodes, one or two being filled.
constexpr int ThreadedBlocks = 3;

// What ends the producer when the writer has given up.
struct TStopped {};

}  // namespace

TSampleRun::TSampleRun(TSampleRowReader& reader, const TCorrectionSettings& settings,
                       const TCorrectionHooks& hooks)
    : FRows(reader), FHooks(hooks), FReport(FHooks.Progress) {
    const TSampleHeader& h = reader.Header();
    const auto s = ScanHeight(settings.Resolution);
    // No bands, or one column with no centre to measure from: copied.
    const bool bands = s && h.Width >= 2 && h.Height > 0;
    const bool pictures = bands && CorrectedAsPictures(h);
    if (pictures) CheckResultSizes(settings, h.Width, h.Height);
    const std::vector<float> widened = bands && settings.CorrectGeometry
                                           ? ColumnTable(settings.Resolution, h.Width)
                                           : std::vector<float>{};
    FResult = h;
    if (!widened.empty()) {
        FResult.Width = static_cast<int>(widened.size());
        FResult.Georeference = {};
    }
    CheckSampleImageSize(FResult.Width, FResult.Height, FResult.Bands, FResult.Type);
    FResultRowBytes = FResult.RowBytes();
    if (!bands) {
        FCopied = true;
    } else if (pictures) {
        FPictures = std::make_unique<TPicturePlaneStream>(FRows, settings, hooks.Threads);
        FBandCount = FPictures->BandCount();
    } else {
        FSamples = TSampleBandStream::Make(h, settings, hooks.Threads);
        FBandCount = FSamples->BandCount();
        // Only this way needs a resampler here, as the picture planes already emit rows of the
        // result width.
        if (!widened.empty())
            FGeometry = std::make_unique<TSampleRowResampler>(widened, h.Width, settings.Nearest,
                                                              h.Type, h.BandInfo);
    }
}

// The producer uses the members, so it is joined before they go; a std::thread destroyed while
// joinable would also end the process.
TSampleRun::~TSampleRun() { Stop(); }

void TSampleRun::Run(TSampleRowWriter& writer) {
    FBlockRows = writer.BlockRows();
    FAdded.assign(std::size_t(FResult.Bands), 0);
    FThreaded = EffectiveThreads(FHooks.Threads) >= 2;
    std::optional<TBusyScope> busy;
    if (!FCopied) {
        busy.emplace(FHooks);
        FReport(0, FBandCount);
    }
    // Started only now, because Produce relies on FBlockRows, FAdded and FThreaded from its first
    // row on.
    if (FThreaded) FProducer = std::thread([this] { Produce(); });
    try {
        writer.WriteAll(*this);
    } catch (...) {
        // The producer may be waiting for a block the writer will no longer give back; this wakes
        // and joins it.
        Stop();
        throw;
    }
    Stop();
    if (!FCopied) FReport.Position(0);
}

void TSampleRun::DrainAfterFailure() {
    // The producer reads from FRows too, so it must have ended before the rest is drained.
    Stop();
    FRows.DrainAfterFailure();
}

// FStop is set under the lock, so a producer about to wait cannot miss it. A repeated call, as
// from the destructor after Run, finds no thread left to join.
void TSampleRun::Stop() {
    {
        std::lock_guard guard(FLock);
        FStop = true;
    }
    FChanged.notify_all();
    if (FProducer.joinable()) FProducer.join();
}

// An exception leaving a thread's function would end the process, so errors are kept in FError for
// Next to raise. FProduced is set after success, stop and failure alike, or a waiting Next might
// not wake.
void TSampleRun::Produce() {
    try {
        while (Step()) {
        }
    } catch (const TStopped&) {
    } catch (...) {
        std::lock_guard guard(FLock);
        FError = std::current_exception();
    }
    {
        std::lock_guard guard(FLock);
        FProduced = true;
    }
    FChanged.notify_all();
}

bool TSampleRun::Step() {
    if (FSamples)
        return FSamples->Step(
            FRows,
            [&](int, const std::uint8_t* const* rows) {
                for (int b = 0; b < FResult.Bands; ++b) {
                    if (FGeometry)
                        FGeometry->Row(b, rows[b], Slot(b));
                    else
                        std::memcpy(Slot(b), rows[b], FResultRowBytes);
                    Added(b);
                }
            },
            FReport);
    if (FPictures)
        return FPictures->Step(
            [&](int band, const std::uint8_t* row) {
                std::memcpy(Slot(band), row, FResultRowBytes);
                Added(band);
            },
            FReport);
    // Copied: a strip of rows at a time.
    const int first = FAdded.front(), last = std::min(first + 64, FResult.Height);
    for (int r = first; r < last; ++r) {
        for (int b = 0; b < FResult.Bands; ++b) {
            std::memcpy(Slot(b), FRows.Row(b, r), FResultRowBytes);
            Added(b);
        }
        FRows.Release(r + 1);
    }
    return first < last;
}

// Inside a block the bands lie one after another. With 16 rows a block, row 35 of band 1 is in
// block 2 at 1 * 16 + (35 - 32) = 19.
std::uint8_t* TSampleRun::RowOf(TBlock& block, int band, int row) const {
    const std::size_t at =
        std::size_t(band) * FBlockRows + std::size_t(row - block.Index * FBlockRows);
    return block.Bytes.data() + at * FResultRowBytes;
}

// One band can run ahead of another, so several blocks may be open at once. Each band moves down
// row by row, so blocks are opened in order of index, which Added relies on when it looks only at
// the front one.
std::uint8_t* TSampleRun::Slot(int band) {
    const int row = FAdded[std::size_t(band)];
    const int index = row / FBlockRows;
    for (const auto& block : FOpen)
        if (block->Index == index) return RowOf(*block, band, row);
    std::unique_ptr<TBlock> block;
    {
        std::unique_lock lock(FLock);
        // Only the threaded run waits for a block to come back. Without a second thread nobody
        // could return one during the wait, so as many are made as the bands need.
        if (FThreaded)
            FChanged.wait(lock, [&] { return FStop || !FFree.empty() || FMade < ThreadedBlocks; });
        if (FStop && FThreaded) throw TStopped{};
        if (!FFree.empty()) {
            block = std::move(FFree.back());
            FFree.pop_back();
        } else {
            ++FMade;
        }
    }
    if (!block) {
        block = std::make_unique<TBlock>();
        block->Bytes.resize(FResultRowBytes * std::size_t(FBlockRows) * std::size_t(FResult.Bands));
    }
    block->Index = index;
    FOpen.push_back(std::move(block));
    return RowOf(*FOpen.back(), band, row);
}

void TSampleRun::Added(int band) {
    ++FAdded[std::size_t(band)];
    while (!FOpen.empty()) {
        // The last block may be short: with 16 rows a block and 40 rows in all, block 2 ends at
        // 40, not 48.
        const int end = std::min((FOpen.front()->Index + 1) * FBlockRows, FResult.Height);
        if (*std::min_element(FAdded.begin(), FAdded.end()) < end) return;
        {
            std::lock_guard guard(FLock);
            FReady.push_back(std::move(FOpen.front()));
        }
        FOpen.pop_front();
        FChanged.notify_all();
    }
}

// A short last block keeps the plane spacing of a full one, as RowOf filled it.
TSampleBlock TSampleRun::BlockOf(const TBlock& block) const {
    TSampleBlock rows;
    rows.Y = block.Index * FBlockRows;
    rows.Rows = std::min(FBlockRows, FResult.Height - rows.Y);
    for (int b = 0; b < FResult.Bands; ++b)
        rows.Planes.push_back(block.Bytes.data() + std::size_t(b) * FBlockRows * FResultRowBytes);
    return rows;
}

void TSampleRun::Done() {
    // Next calls this as well, so a block the writer has already given back must be passed over.
    if (!FTaken) return;
    {
        std::lock_guard guard(FLock);
        FFree.push_back(std::move(FTaken));
    }
    FChanged.notify_all();
}

TSampleBlock TSampleRun::Next() {
    Done();
    if (FThreaded) {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [&] { return !FReady.empty() || FProduced; });
        // Blocks finished before a failure are still handed out; the error is raised once they run
        // out.
        if (FReady.empty()) {
            if (FError) std::rethrow_exception(FError);
            throw std::logic_error("the writer asked for rows past the image");
        }
        FTaken = std::move(FReady.front());
        FReady.pop_front();
    } else {
        // One Step may not complete a block, so it is repeated until one is ready.
        while (FReady.empty())
            if (!Step()) throw std::logic_error("the writer asked for rows past the image");
        FTaken = std::move(FReady.front());
        FReady.pop_front();
    }
    return BlockOf(*FTaken);
}

}  // namespace bowmend
