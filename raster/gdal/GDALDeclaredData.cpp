/*
 * Refuses a raster that declares far more pixel data than its files can hold. Images up to
 * FreeImageBytes pass untested. Larger ones are judged first by the share of blocks missing, where
 * the driver can tell, and then by the size of their files on disk against the densest coding.
 */
#include "GDALDeclaredData.h"

#include <gdal_priv.h>

#include <algorithm>
#include <filesystem>

#include "GDALNames.h"
#include "platform/DeclaredSize.h"
#include "platform/Exceptions.h"

namespace bowmend::gdal {

namespace {

// ZSTD codes 128 KiB of one value in a block of 4 bytes, the densest of the codecs
// the drivers here read.
constexpr std::uint64_t DensestCoding = 32768;

struct TCoverage {
    std::uint64_t Blocks = 0, Missing = 0;
};

// Counted where the driver knows which blocks a file holds (GeoTIFF); none elsewhere.
std::optional<TCoverage> CoverageOf(GDALDataset& dataset) {
    TCoverage coverage;
    const int width = dataset.GetRasterXSize(), height = dataset.GetRasterYSize();
    for (int b = 1; b <= dataset.GetRasterCount(); ++b) {
        GDALRasterBand& band = *dataset.GetRasterBand(b);
        int blockWidth = 0, blockHeight = 0;
        band.GetBlockSize(&blockWidth, &blockHeight);
        // A block side of 0 would keep the loops below from ever advancing.
        if (blockWidth < 1 || blockHeight < 1) return std::nullopt;
        for (int y = 0; y < height; y += blockHeight)
            for (int x = 0; x < width; x += blockWidth) {
                // Blocks at the right and bottom edges are cut to the raster: at width 1000 with
                // blocks of 256, the last one asks for 232 columns.
                const int status = band.GetDataCoverageStatus(
                    x, y, std::min(blockWidth, width - x), std::min(blockHeight, height - y),
                    GDAL_DATA_COVERAGE_STATUS_DATA, nullptr);
                // One unanswered block voids the whole count, leaving the decision to the file
                // sizes.
                if (status & GDAL_DATA_COVERAGE_STATUS_UNIMPLEMENTED) return std::nullopt;
                ++coverage.Blocks;
                if (!(status & GDAL_DATA_COVERAGE_STATUS_DATA)) ++coverage.Missing;
            }
    }
    return coverage;
}

std::uint64_t HeldBytes(const std::string& name) {
    std::uint64_t held = 0;
    for (const std::string& file : NamedFiles(name)) {
        // A file whose size cannot be read adds nothing, and a total of 0 makes the caller skip
        // the size test.
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        if (!error) held += size;
    }
    return held;
}

std::string SizeText(const TGdalDescription& d) {
    return std::to_string(d.Width) + " x " + std::to_string(d.Height) + " image";
}

}  // namespace

void CheckDeclaredData(GDALDataset& dataset, const TGdalDescription& d, const std::string& name) {
    // Widened before multiplying, as 50000 x 50000 already overflows an int.
    const std::uint64_t imageBytes = std::uint64_t(d.Width) * std::uint64_t(d.Height) *
                                     std::uint64_t(SampleBytes(d.Type)) * std::uint64_t(d.Bands);
    if (imageBytes <= FreeImageBytes) return;
    if (const auto coverage = CoverageOf(dataset);
        coverage && coverage->Missing * 2 > coverage->Blocks)
        throw EInvalidGraphic("The file is mostly empty: " + std::to_string(coverage->Missing) +
                              " of the " + std::to_string(coverage->Blocks) + " blocks of its " +
                              SizeText(d) + " are missing");
    const std::uint64_t held = HeldBytes(name);
    // An image of 4 GiB gives a least size of 131072 bytes.
    if (held > 0 && DeclaresTooMuch(imageBytes, imageBytes / DensestCoding, held))
        throw EInvalidGraphic("The file declares a " + SizeText(d) + " of " +
                              std::to_string(imageBytes >> 20) + " MiB but holds only " +
                              std::to_string(held) + " bytes");
}

}  // namespace bowmend::gdal
