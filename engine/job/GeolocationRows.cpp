/*
 * Delivers corrected latitudes and longitudes as blocks of doubles, in row order from the top.
 * Next pulls parts through CorrectNextPart until it has a block's worth of rows; each part makes
 * both sources hold the input rows it needs, corrects them together and queues the result rows.
 * Sources and queues drop rows once they are passed, so the rows can be gone through only once.
 */
#include "GeolocationRows.h"

#include <algorithm>
#include <cstring>

#include "engine/samples/GeolocationCorrection.h"
#include "engine/samples/SampleTypes.h"
#include "platform/Exceptions.h"
#ifdef BOWMEND_HAVE_GDAL
#include "raster/gdal/GDALFiles.h"
#endif

namespace bowmend {

namespace {

// Rows corrected at once: a few blocks, so parts are few and each reads little beyond.
constexpr int PartRows = 256;

// Without GDAL no array can be opened, so building a TGeolocationRows raises here.
std::unique_ptr<TSampleRowReader> OpenArray(const std::string& name, int band) {
#ifdef BOWMEND_HAVE_GDAL
    return OpenGdalRows(name, {band});
#else
    (void)band;
    throw EInvalidGraphic("cannot read " + name + ": built without GDAL");
#endif
}

// Widens a row of whatever type the array has to double, so the correction and the blocks handle
// one type only.
std::vector<double> AsDoubles(const std::uint8_t* row, int width, TSampleType type) {
    std::vector<double> out(static_cast<std::size_t>(width));
    WithSampleType(type, [&](auto t) {
        using T = typename decltype(t)::type;
        const T* samples = reinterpret_cast<const T*>(row);
        std::copy(samples, samples + width, out.begin());
    });
    return out;
}

}  // namespace

// One array's rows from Top on, read a strip at a time as the parts need them.
struct TGeolocationRows::TSource {
    TSource(const std::string& name, int band, int width, int height)
        : Reader(OpenArray(name, band)) {
        const TSampleHeader& header = Reader->Header();
        // Rows and columns are matched to the data's by index alone, so an array of another size,
        // or with more than one band, is refused at once.
        if (header.Width != width || header.Height != height || header.Bands != 1)
            throw EInvalidGraphic("the geolocation " + name + " is " +
                                  std::to_string(header.Width) + " x " +
                                  std::to_string(header.Height) + ", not the data's " +
                                  std::to_string(width) + " x " + std::to_string(height));
        Info = header.BandInfo.empty() ? TBandInfo{} : header.BandInfo[0];
    }

    // Rows first .. last - 1 held, those above first let go.
    void Hold(int first, int last) {
        // Rows let go are not read again, so first must not decrease from call to call, and last
        // must not pass the height. With rows 0 to 299 held and strips of 64, Hold(250, 600) drops
        // 250 rows, keeps 50 and reads five strips from row 300, ending with rows 250 to 619 held.
        while (Top < first && !Rows.empty()) {
            Rows.pop_front();
            ++Top;
        }
        const TSampleHeader& header = Reader->Header();
        std::vector<std::uint8_t> strip;
        while (Top + static_cast<int>(Rows.size()) < last) {
            const int y = Top + static_cast<int>(Rows.size());
            // The last strip is cut at the image's end.
            const int count = std::min(Reader->StripRows(), header.Height - y);
            strip.resize(header.RowBytes() * std::size_t(count));
            std::uint8_t* plane = strip.data();
            Reader->ReadRows(y, count, &plane);
            for (int r = 0; r < count; ++r)
                Rows.push_back(AsDoubles(plane + header.RowBytes() * std::size_t(r), header.Width,
                                         header.Type));
        }
    }

    // Needs a Hold over the same range first, since it indexes Rows directly. The copy starts at
    // row 0 for input row first.
    TSampleImage Part(int first, int last) const {
        TSampleImage image;
        image.Allocate(Reader->Header().Width, last - first, 1, TSampleType::Float64);
        for (int y = first; y < last; ++y)
            std::memcpy(image.Row(0, y - first), Rows[std::size_t(y - Top)].data(),
                        image.RowBytes());
        // The special values go along with the samples, as the new image knows nothing of the
        // array's own.
        image.BandInfo[0].Special = Info.Special;
        return image;
    }

    std::unique_ptr<TSampleRowReader> Reader;
    TBandInfo Info;
    // The input row that Rows.front() holds; an input row y is found at Rows[y - Top].
    int Top = 0;
    std::deque<std::vector<double>> Rows;
};

TGeolocationRows::TGeolocationRows(const TGeolocationArrays& arrays,
                                   const TCorrectionSettings& settings, int width, int height,
                                   int blockRows, int threads)
    : FLatitude(std::make_unique<TSource>(arrays.Latitude, arrays.LatitudeBand, width, height)),
      FLongitude(std::make_unique<TSource>(arrays.Longitude, arrays.LongitudeBand, width, height)),
      FSettings(settings),
      FWidth(width),
      FHeight(height),
      FBlockRows(blockRows),
      FThreads(threads),
      FParts(ResultRanges(settings, height, PartRows)) {}

TGeolocationRows::~TGeolocationRows() = default;

const TBandInfo& TGeolocationRows::Latitude() const { return FLatitude->Info; }
const TBandInfo& TGeolocationRows::Longitude() const { return FLongitude->Info; }

// The caller checks that a part is left. Both arrays are held over the same source rows, because
// latitude and longitude are corrected as pairs.
void TGeolocationRows::CorrectNextPart() {
    const TRowRange rows = FParts[FNextPart++];
    const TRowRange source = SourceRowsFor(FSettings, FWidth, FHeight, rows);
    FLatitude->Hold(source.First, source.Last);
    FLongitude->Hold(source.First, source.Last);
    TCorrectionSettings part = FSettings;
    // Tells the correction which row of the full image the piece starts at and how high that image
    // is, so scans are placed as in the whole.
    part.Part = {source.First, FHeight};
    const TGeolocationImages corrected =
        CorrectGeolocation(FLatitude->Part(source.First, source.Last),
                           FLongitude->Part(source.First, source.Last), part, BatchHooks(FThreads));
    const int width = corrected.Latitude.Width();
    // Only the part's own result rows are queued; the others were read as input for them. If rows
    // 256 to 511 needed source rows 240 to 529, result row 256 would be row 16 of the corrected
    // piece.
    for (int y = rows.First; y < rows.Last; ++y) {
        const auto* lat = corrected.Latitude.RowAs<double>(0, y - source.First);
        const auto* lon = corrected.Longitude.RowAs<double>(0, y - source.First);
        FLat.emplace_back(lat, lat + width);
        FLon.emplace_back(lon, lon + width);
    }
}

TSampleBlock TGeolocationRows::Next() {
    // The last block may be shorter: a height of 1000 in blocks of 300 gives 300, 300, 300 and 100
    // rows. A further call gets 0 here and raises below.
    const int rows = std::min(FBlockRows, FHeight - FNextRow);
    while (static_cast<int>(FLat.size()) < rows && FNextPart < FParts.size()) CorrectNextPart();
    // FLat and FLon grow and shrink together, so checking one is enough.
    if (rows <= 0 || static_cast<int>(FLat.size()) < rows)
        throw EInvalidGraphic("the geolocation ended before its rows did");
    const std::size_t width = FLat.front().size();
    // The block returned points into these two buffers, so its data holds only until the next
    // call, which refills them.
    FBlockLat.resize(width * std::size_t(rows));
    FBlockLon.resize(width * std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        std::copy(FLat.front().begin(), FLat.front().end(), FBlockLat.begin() + width * r);
        std::copy(FLon.front().begin(), FLon.front().end(), FBlockLon.begin() + width * r);
        FLat.pop_front();
        FLon.pop_front();
    }
    // Latitude is the first plane and longitude the second.
    TSampleBlock block{FNextRow,
                       rows,
                       {reinterpret_cast<const std::uint8_t*>(FBlockLat.data()),
                        reinterpret_cast<const std::uint8_t*>(FBlockLon.data())}};
    FNextRow += rows;
    return block;
}

}  // namespace bowmend
