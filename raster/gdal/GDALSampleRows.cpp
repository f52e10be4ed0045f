// A dataset's rows strip by strip, for a run that streams, through the reader's process.

#include <algorithm>
#include <memory>

#include "GDALFiles.h"
#include "GDALRowSource.h"
#include "platform/Exceptions.h"

namespace bowmend {

namespace {

// Rows a strip holds: whole blocks of the file, at least 64 rows to keep requests few,
// and no more than about 8 MB of every band, so that a file of tall blocks is still
// read in a few scans' worth of rows at a time.
int StreamStripRows(const TGdalDescription& d, std::size_t bands) {
    constexpr int FewestRows = 64;
    constexpr std::size_t MostBytes = std::size_t{8} << 20;
    const int blocks = (FewestRows + d.BlockRows - 1) / d.BlockRows * d.BlockRows;
    const std::size_t rowBytes = std::max<std::size_t>(d.RowBytes() * bands, 1);
    const int fit = static_cast<int>(std::max<std::size_t>(MostBytes / rowBytes, FewestRows));
    return std::clamp(std::min(blocks, fit), 1, std::max(d.Height, 1));
}

// Strips asked for ahead of the one taken, so that the reader decodes the next strip in
// its process while this one is worked on.
constexpr int StripsAhead = 1;

class TGdalSampleRows final : public TSampleRowReader {
public:
    TGdalSampleRows(const std::string& name, const std::vector<int>& bands)
        : FSource(name), FBands(FileBands(bands, FSource.Description().Bands)) {
        const TGdalDescription& d = FSource.Description();
        FHeader = d;
        FHeader.Bands = static_cast<int>(FBands.size());
        FHeader.BandInfo.clear();
        for (int b : FBands) FHeader.BandInfo.push_back(d.BandInfo[std::size_t(b)]);
        FStripRows = StreamStripRows(d, FBands.size());
    }

    void ReadRows(int y, int count, std::uint8_t* const* planes) override {
        if (y != FNextTake * FStripRows || count != StripHeight(FNextTake))
            throw Exception("Rows were asked for out of order");
        for (std::size_t b = 0; b < FBands.size(); ++b) {
            AskAhead();
            FSource.Take(planes[b]);
        }
        ++FNextTake;
    }

    void ReadToEnd() override {
        std::vector<std::uint8_t> scratch(FSource.RowBytes() * std::size_t(FStripRows));
        for (; FNextTake < Strips(); ++FNextTake) {
            for (std::size_t b = 0; b < FBands.size(); ++b) {
                AskAhead();
                FSource.Take(scratch.data());
            }
        }
    }

private:
    int Strips() const { return (FHeader.Height + FStripRows - 1) / FStripRows; }
    int StripHeight(int strip) const {
        return std::min(FStripRows, FHeader.Height - strip * FStripRows);
    }

    // Every band of each strip up to StripsAhead beyond the next to take, as far as the
    // reader takes asks.
    void AskAhead() {
        const int until = std::min(Strips(), FNextTake + 1 + StripsAhead);
        while (FNextAsk < until * static_cast<int>(FBands.size()) &&
               FSource.Asked() < TGdalRowSource::MaxAsked) {
            const int strip = FNextAsk / static_cast<int>(FBands.size());
            const int band = FBands[std::size_t(FNextAsk) % FBands.size()];
            FSource.Ask(band, strip * FStripRows, StripHeight(strip));
            ++FNextAsk;
        }
    }

    TGdalRowSource FSource;
    std::vector<int> FBands;  // the file's band of each band read
    int FNextTake = 0;        // the strip taken next
    int FNextAsk = 0;         // the strip and band asked for next, as strip * bands + band
};

}  // namespace

std::unique_ptr<TSampleRowReader> OpenGdalRows(const std::string& name,
                                               const std::vector<int>& bands) {
    return std::make_unique<TGdalSampleRows>(name, bands);
}

}  // namespace bowmend
