// The whole-image read, on top of the rows a reader process sends.

#include <algorithm>

#include "GDALFiles.h"
#include "GDALRowSource.h"
#include "platform/Exceptions.h"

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
// cache stays small. Band: the image's band, and the file's it is read from.
std::vector<TStrip> Strips(const TGdalDescription& d, std::size_t rowBytes, std::size_t bands) {
    const int strip = d.Interleaved ? InterleavedStripRows(d, rowBytes) : StripRows(d);
    std::vector<TStrip> strips;
    for (int y = 0; y < d.Height; y += strip)
        for (std::size_t b = 0; b < bands; ++b)
            strips.push_back({static_cast<int>(b), y, std::min(strip, d.Height - y)});
    return strips;
}

// One strip asked ahead, so that the reader decodes it while this one arrives.
void ReadPixels(TGdalRowSource& source, const std::vector<int>& bands, TSampleImage& image) {
    const std::vector<TStrip> strips =
        Strips(source.Description(), source.RowBytes(), bands.size());
    constexpr std::size_t Ahead = 2;
    std::size_t asked = 0;
    for (const TStrip& strip : strips) {
        for (; asked < strips.size() && source.Asked() < Ahead; ++asked)
            source.Ask(bands[std::size_t(strips[asked].Band)], strips[asked].Y, strips[asked].Rows);
        source.Take(image.Row(strip.Band, strip.Y));
    }
}

}  // namespace

std::vector<int> FileBands(const std::vector<int>& bands, int fileBands) {
    std::vector<int> read;
    for (int band : bands) {
        if (band < 1 || band > fileBands)
            throw EInvalidGraphic("there is no band " + std::to_string(band) + ": the image has " +
                                      std::to_string(fileBands) +
                                      (fileBands == 1 ? " band" : " bands"),
                                  TErrorKind::Usage);
        read.push_back(band - 1);
    }
    if (bands.empty())
        for (int b = 0; b < fileBands; ++b) read.push_back(b);
    return read;
}

void ReadGdalImage(const std::string& name, TSampleImage& image, const std::vector<int>& bands) {
    TGdalRowSource source(name);
    const TGdalDescription& d = source.Description();
    const std::vector<int> read = FileBands(bands, d.Bands);
    TSampleImage result;
    result.Allocate(d.Width, d.Height, static_cast<int>(read.size()), d.Type);
    for (std::size_t b = 0; b < read.size(); ++b)
        result.BandInfo[b] = d.BandInfo[std::size_t(read[b])];
    result.Metadata = d.Metadata;
    result.Georeference = d.Georeference;
    ReadPixels(source, read, result);
    image = std::move(result);
}

std::vector<TGdalDataset> GdalSubdatasets(const std::string& name) { return ReadSubdatasets(name); }

std::vector<std::string> GdalSubdatasetNames(const std::string& name) {
    std::vector<std::string> names;
    for (TGdalDataset& dataset : GdalSubdatasets(name)) names.push_back(std::move(dataset.Name));
    return names;
}

}  // namespace bowmend
