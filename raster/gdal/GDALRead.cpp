// The whole-image read, on top of the rows a reader process sends.

#include <algorithm>

#include "GDALFiles.h"
#include "GDALRowSource.h"

namespace bowmend {

namespace {

struct TStrip {
    int Band, Y, Rows;
};

// Rows a read takes at once: whole blocks, and enough rows to keep requests few.
int StripRows(const TGdalDescription& d) {
    constexpr int FewestRows = 64;
    return (FewestRows + d.BlockRows - 1) / d.BlockRows * d.BlockRows;
}

// Where a pixel's bands lie together, a strip of all bands fills a buffer of its own.
int InterleavedStripRows(const TGdalDescription& d, std::size_t rowBytes) {
    constexpr std::size_t BufferBytes = std::size_t{16} << 20;
    const std::size_t rows =
        BufferBytes / (std::max<std::size_t>(rowBytes, 1) * std::size_t(d.Bands));
    return static_cast<int>(std::clamp<std::size_t>(rows, 1, std::size_t(std::max(d.Height, 1))));
}

// Strip by strip, every band of a strip before the next, so that the reader's block
// cache stays small.
std::vector<TStrip> Strips(const TGdalDescription& d, std::size_t rowBytes) {
    const int strip = d.Interleaved ? InterleavedStripRows(d, rowBytes) : StripRows(d);
    std::vector<TStrip> strips;
    for (int y = 0; y < d.Height; y += strip)
        for (int b = 0; b < d.Bands; ++b) strips.push_back({b, y, std::min(strip, d.Height - y)});
    return strips;
}

// One strip asked ahead, so that the reader decodes it while this one arrives.
void ReadPixels(TGdalRowSource& source, TSampleImage& image) {
    const std::vector<TStrip> strips = Strips(source.Description(), source.RowBytes());
    constexpr std::size_t Ahead = 2;
    std::size_t asked = 0;
    for (const TStrip& strip : strips) {
        for (; asked < strips.size() && source.Asked() < Ahead; ++asked)
            source.Ask(strips[asked].Band, strips[asked].Y, strips[asked].Rows);
        source.Take(image.Row(strip.Band, strip.Y));
    }
}

}  // namespace

void ReadGdalImage(const std::string& name, TSampleImage& image) {
    TGdalRowSource source(name);
    const TGdalDescription& d = source.Description();
    TSampleImage result;
    result.Allocate(d.Width, d.Height, d.Bands, d.Type);
    result.BandInfo = d.BandInfo;
    result.Metadata = d.Metadata;
    result.Georeference = d.Georeference;
    ReadPixels(source, result);
    image = std::move(result);
}

std::vector<TGdalDataset> GdalSubdatasets(const std::string& name) { return ReadSubdatasets(name); }

std::vector<std::string> GdalSubdatasetNames(const std::string& name) {
    std::vector<std::string> names;
    for (TGdalDataset& dataset : GdalSubdatasets(name)) names.push_back(std::move(dataset.Name));
    return names;
}

}  // namespace bowmend
