/*
 * Walks scan bands down an image of typed samples and emits finished rows, up to StreamBands bands
 * per call. Step runs batches until the admitted bands are used up, then makes one closing call
 * for the rows below the covered range, and after that returns false. The calls share FBuffer,
 * whose rows are placed relative to FBase, so the closing call can still read the last batch. An
 * image with no covered row is handled whole in a single call instead.
 */
#include "SampleBandStream.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "SampleSourceRows.h"
#include "engine/core/BandPlan.h"
#include "engine/core/BandWalk.h"
#include "engine/core/RunScope.h"
#include "engine/samples/SampleBandRow.h"
#include "engine/samples/SampleTypes.h"
#include "platform/Busy.h"

namespace bowmend {

namespace {

// Bands corrected together, so that each band row's weights serve all of them from cache.
constexpr int StreamBands = 4;

template <class T>
class TTypedBandStream final : public TSampleBandStream {
public:
    TTypedBandStream(const TSampleHeader& header, const TCorrectionSettings& settings, int s,
                     int threads)
        : FHeader(header),
          FS(s),
          FWalk(header.Height, s, settings.Phase, settings.Full, TLastBand::RowsInside),
          FPlan(header.Width, s, settings.Nearest, threads),
          FNext(FWalk.FirstAdmitted()),
          FBuffer(header.RowBytes() * std::size_t(StreamBands * s) * std::size_t(header.Bands)),
          FRows(std::size_t(header.Bands)) {
        for (int b = 0; b < header.Bands; ++b) {
            const TSpecialValues& special = header.BandInfo[std::size_t(b)].Special;
            FSpecial.emplace_back(special);
            std::optional<std::vector<T>> fill;
            // A whole row of the fill value is prepared once, so that uncovered rows can be
            // emitted by pointer.
            if (special.Fill) fill.emplace(std::size_t(header.Width), SampleOf<T>(*special.Fill));
            FFill.push_back(std::move(fill));
        }
    }

    int BandCount() const override { return FWalk.BandCount(); }

    bool Step(TSampleSourceRows& rows, const TEmit& emit, TProgressReport& report) override {
        if (FDone) return false;
        const int top = FWalk.CoveredTop(), bottom = FWalk.CoveredBottom();
        if (top >= bottom) {
            CopyAll(rows, emit, report);
        } else if (FNext < FWalk.EndAdmitted()) {
            // The positions of the bands skipped above are reported first, so that progress runs
            // on from 0.
            if (FNext == FWalk.FirstAdmitted())
                for (int k = 0; k < FNext; ++k) report.Position(k);
            // With bands 0 to 9 admitted, the batches are 0 to 3, 4 to 7 and 8 to 9.
            const int last = std::min(FWalk.EndAdmitted(), FNext + StreamBands);
            for (int k = FNext; k < last; ++k) {
                report.Position(k);
                PumpMessagesOnTick();
            }
            Batch(rows, FNext, last, emit);
            FNext = last;
            return true;
        } else {
            for (int k = FWalk.EndAdmitted(); k <= FWalk.BandCount(); ++k) report.Position(k);
            // No batch has run since the last one, so the buffer still holds row bottom - 1 to
            // repeat.
            for (int r = bottom; r < FHeader.Height; ++r) EmitFilled(r, bottom - 1, emit);
        }
        FDone = true;
        return true;
    }

private:
    // Buffered result row r of band b, of the batch that begins with the band at FBase.
    T* Buffered(int b, int r) {
        // The planes lie one after another, each with room for a full batch. With FS = 10 and
        // FBase = 20, row 23 of band 1 is buffer row 1 * 40 + 3 = 43.
        const std::size_t rows = std::size_t(StreamBands * FS);
        return reinterpret_cast<T*>(
            FBuffer.data() + (std::size_t(b) * rows + std::size_t(r - FBase)) * FHeader.RowBytes());
    }

    // Uncorrected bands are copied and corrected ones remapped into the same buffer, and rows go
    // out only when the whole batch is there. No source row is released before the end, because
    // the second pass goes back to the top of the batch after the first has read further down.
    void Batch(TSampleSourceRows& rows, int first, int last, const TEmit& emit) {
        const int h = FHeader.Height;
        FBase = FWalk.Start(first);
        for (int k = first; k < last; ++k) {
            const int v = FWalk.Start(k);
            if (FWalk.Corrected(k)) continue;
            // A band can begin above the image or end below it. With v = -3 and FS = 10, rows 0 to
            // 6 are copied.
            for (int r = std::max(v, 0); r < std::min(v + FS, h); ++r)
                for (int b = 0; b < FHeader.Bands; ++b)
                    std::memcpy(Buffered(b, r), rows.Row(b, r), FHeader.RowBytes());
        }
        // Band after band, as the whole walk goes (SampleWalk.cpp).
        for (int k = first; k < last; ++k) {
            if (!FWalk.Corrected(k)) continue;
            const int v = FWalk.Start(k);
            for (int b = 0; b < FHeader.Bands; ++b) {
                // The band's rows v .. v + s, found once.
                for (int j = 0; j <= FS; ++j)
                    FBandRows[std::size_t(j)] = reinterpret_cast<const T*>(rows.Row(b, v + j));
                // Takes image row numbers, so it holds only for rows v to v + FS, the FS + 1
                // pointers just stored.
                const auto source = [&](int row) { return FBandRows[std::size_t(row - v)]; };
                for (int i = std::max(0, -v); i < FS && v + i < h; ++i)
                    RemapSampleRow<T>(FPlan, i, v, source, FSpecial[std::size_t(b)],
                                      Buffered(b, v + i));
            }
        }
        const int from = std::max(FBase, 0), to = std::min(FWalk.Start(last - 1) + FS, h);
        // The rows above the first covered one may repeat it, so they have to wait until the first
        // batch has made it, and still go out before the batch's own rows.
        if (first == FWalk.FirstAdmitted())
            for (int r = 0; r < FWalk.CoveredTop(); ++r) EmitFilled(r, FWalk.CoveredTop(), emit);
        for (int r = from; r < to; ++r) {
            for (int b = 0; b < FHeader.Bands; ++b)
                FRows[std::size_t(b)] = reinterpret_cast<const std::uint8_t*>(Buffered(b, r));
            emit(r, FRows.data());
        }
        // The row at the last band's end, which a corrected band reads as j = FS, is not released
        // and stays for the next batch.
        rows.Release(FWalk.Start(last - 1) + FS);
    }

    // A row no band covers: the fill value where the band has one, else the nearest
    // covered row, which the buffer holds.
    void EmitFilled(int r, int nearest, const TEmit& emit) {
        for (int b = 0; b < FHeader.Bands; ++b) {
            const auto& fill = FFill[std::size_t(b)];
            FRows[std::size_t(b)] =
                reinterpret_cast<const std::uint8_t*>(fill ? fill->data() : Buffered(b, nearest));
        }
        emit(r, FRows.data());
    }

    // With no row covered at all, the fill value or else the source rows.
    void CopyAll(TSampleSourceRows& rows, const TEmit& emit, TProgressReport& report) {
        for (int k = 0; k <= FWalk.BandCount(); ++k) report.Position(k);
        for (int r = 0; r < FHeader.Height; ++r) {
            for (int b = 0; b < FHeader.Bands; ++b) {
                const auto& fill = FFill[std::size_t(b)];
                FRows[std::size_t(b)] =
                    fill ? reinterpret_cast<const std::uint8_t*>(fill->data()) : rows.Row(b, r);
            }
            emit(r, FRows.data());
            // Released only after emit, since FRows may hold the very pointers that rows.Row
            // returned.
            rows.Release(r + 1);
        }
    }

    // The order of these members matters: FNext is initialised from FWalk, and FBandRows is sized
    // from FS.
    TSampleHeader FHeader;
    int FS;
    TBandWalk FWalk;
    TBandPlan FPlan;
    int FNext;
    int FBase = 0;
    bool FDone = false;
    std::vector<TSpecialTest<T>> FSpecial;
    std::vector<std::optional<std::vector<T>>> FFill;
    std::vector<std::uint8_t> FBuffer;
    std::vector<const std::uint8_t*> FRows;
    std::vector<const T*> FBandRows = std::vector<const T*>(std::size_t(FS) + 1);
};

}  // namespace

// The sample type is resolved once here, so the row loops run on a concrete T. The scan height is
// dereferenced directly, which rests on the caller having checked that there is one.
std::unique_ptr<TSampleBandStream> TSampleBandStream::Make(const TSampleHeader& header,
                                                           const TCorrectionSettings& settings,
                                                           int threads) {
    const int s = *ScanHeight(settings.Resolution);
    return WithSampleType(header.Type, [&](auto type) -> std::unique_ptr<TSampleBandStream> {
        using T = typename decltype(type)::type;
        return std::make_unique<TTypedBandStream<T>>(header, settings, s, threads);
    });
}

}  // namespace bowmend
