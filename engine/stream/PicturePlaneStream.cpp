#include "PicturePlaneStream.h"

#include <algorithm>
#include <deque>

#include "BandStream.h"
#include "ResultRows.h"
#include "SampleSourceRows.h"
#include "engine/core/ScanGeometry.h"
#include "engine/pictures/BandRemap.h"
#include "engine/pictures/DarkLines.h"
#include "engine/pictures/Geometry.h"
#include "raster/image/PixelFormat.h"

namespace bowmend {

namespace {

// A picture's view of the planes. The planes let their rows go together, once every
// walk has stepped: each view only says how far it is done.
class TPlaneView : public TRowSupply {
public:
    void Release(int below) override { Below = below; }
    int Below = 0;
};

// One plane's rows as a grey picture's: the samples are the palette indices.
class TGreyRows final : public TPlaneView {
public:
    TGreyRows(TSampleSourceRows& rows, int band) : FRows(rows), FBand(band) {}
    const std::uint8_t* Row(int r) override { return FRows.Row(FBand, r); }

private:
    TSampleSourceRows& FRows;
    int FBand;
};

// Three planes as a colour picture's rows: band b is byte 2 - b of a pixel, so red,
// green and blue land where a BMP has them. Each row is made once, when first asked for.
class TColourRows final : public TPlaneView {
public:
    TColourRows(TSampleSourceRows& rows, int width) : FRows(rows), FWidth(width) {}

    const std::uint8_t* Row(int r) override {
        while (FFirst + static_cast<int>(FMade.size()) <= r) {
            const int y = FFirst + static_cast<int>(FMade.size());
            std::vector<std::uint8_t> row(3 * std::size_t(FWidth));
            for (int b = 0; b < 3; ++b) {
                const std::uint8_t* in = FRows.Row(b, y);
                for (int x = 0; x < FWidth; ++x) row[3 * std::size_t(x) + 2 - b] = in[x];
            }
            FMade.push_back(std::move(row));
        }
        return FMade[std::size_t(r - FFirst)].data();
    }

    void Release(int below) override {
        TPlaneView::Release(below);
        while (FFirst < below && !FMade.empty()) {
            FMade.pop_front();
            ++FFirst;
        }
    }

private:
    TSampleSourceRows& FRows;
    int FWidth;
    int FFirst = 0;
    std::deque<std::vector<std::uint8_t>> FMade;
};

// A picture's 24-bit result rows as the sample rows of its bands: byte 0 of a grey
// picture's pixels, byte 2 - b of a colour picture's for band b.
class TPlaneRows final : public TPictureRowWriter {
public:
    TPlaneRows(const TPicturePlaneStream::TEmit& emit, int firstBand, int bands, int width)
        : FEmit(emit), FFirstBand(firstBand), FBands(bands), FRow(std::size_t(width)) {}

    void WriteRows(const std::uint8_t* const* rows, int count) override {
        for (int i = 0; i < count; ++i)
            for (int b = 0; b < FBands; ++b) {
                const std::uint8_t* in = rows[i] + (FBands == 3 ? 2 - b : 0);
                for (std::size_t x = 0; x < FRow.size(); ++x) FRow[x] = in[3 * x];
                FEmit(FFirstBand + b, FRow.data());
            }
    }
    void Commit() override {}

private:
    const TPicturePlaneStream::TEmit& FEmit;
    int FFirstBand, FBands;
    std::vector<std::uint8_t> FRow;
};

std::unique_ptr<TColumnResampler> GeometryFor(const TCorrectionSettings& settings, int width) {
    if (!settings.CorrectGeometry) return nullptr;
    const std::vector<float> table = ColumnTable(settings.Resolution, width);
    if (table.empty()) return nullptr;
    return std::make_unique<TColumnResampler>(table, width, TPixelFormat::pf24bit,
                                              settings.Nearest);
}

}  // namespace

struct TPicturePlaneStream::TPicture {
    std::unique_ptr<TPlaneView> Rows;
    std::unique_ptr<TBandStream> Bands;
    std::unique_ptr<TPlaneRows> Planes;
    std::unique_ptr<TResultRows> Result;
    TBandStream::TEmit Emit;
};

TPicturePlaneStream::TPicturePlaneStream(TSampleSourceRows& rows,
                                         const TCorrectionSettings& settings, int threads)
    : FRows(rows) {
    const TSampleHeader& h = rows.Header();
    const bool colour = h.Bands == 3;
    const auto remapper = TBandStream::MakeRemapper(
        settings, h.Width, colour ? TPixelFormat::pf24bit : TPixelFormat::pf8bit,
        colour ? TPalette{} : GreyRamp(), threads);
    FGeometry = GeometryFor(settings, h.Width);
    const int width = ResultWidth();
    const bool repair = RepairsDarkRows(h.Width, h.Height, TPixelFormat::pf24bit);
    for (int p = 0; p < (colour ? 1 : h.Bands); ++p) {
        auto picture = std::make_unique<TPicture>();
        if (colour)
            picture->Rows = std::make_unique<TColourRows>(rows, h.Width);
        else
            picture->Rows = std::make_unique<TGreyRows>(rows, p);
        picture->Bands = std::make_unique<TBandStream>(settings, h.Height, remapper);
        picture->Planes = std::make_unique<TPlaneRows>(FEmit, p, colour ? 3 : 1, width);
        picture->Result = std::make_unique<TResultRows>(*picture->Planes, h.Width, h.Height, repair,
                                                        FGeometry.get());
        picture->Emit = [result = picture->Result.get()](const std::uint8_t* row) {
            result->Add(row);
        };
        FPictures.push_back(std::move(picture));
    }
}

TPicturePlaneStream::~TPicturePlaneStream() = default;

int TPicturePlaneStream::ResultWidth() const {
    return FGeometry ? FGeometry->Width() : FRows.Header().Width;
}

int TPicturePlaneStream::BandCount() const { return FPictures.front()->Bands->BandCount(); }

// Progress is the first picture's: every walk goes the same way.
bool TPicturePlaneStream::Step(const TEmit& emit, TProgressReport& report) {
    if (FDone) return false;
    FEmit = emit;
    const auto reportOf = [&](const auto& picture) -> TProgressReport& {
        return picture == FPictures.front() ? report : FQuiet;
    };
    if (!FBegun) {
        for (const auto& picture : FPictures)
            picture->Bands->Begin(picture->Emit, reportOf(picture));
        FBegun = true;
    }
    bool more = false;
    int below = 0;
    for (const auto& picture : FPictures) {
        more = picture->Bands->Step(*picture->Rows, picture->Emit, reportOf(picture));
        below = picture->Rows->Below;
    }
    if (more) {
        FRows.Release(below);
        return true;
    }
    for (const auto& picture : FPictures) {
        picture->Bands->Finish(picture->Emit, reportOf(picture));
        picture->Result->Finish();
    }
    FDone = true;
    return true;
}

}  // namespace bowmend
