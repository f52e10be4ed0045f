/*
 * Answers a copying driver's reads from a TSampleBlocks that is only ever asked for its next
 * block. Requests for full-width, unscaled rows go straight to Row; others fall back on GDAL's own
 * IRasterIO, which comes back through IReadBlock a row at a time. Both ways share the current
 * block and the kept failure in TPullDataset, so a driver must finish with every band of a block
 * before it reads below it. The setters hold georeferencing, units and scaling in memory for the
 * driver to read back.
 */
#include "GDALPullDataset.h"

#include <cstring>
#include <stdexcept>

namespace bowmend::gdal {

namespace {

// True when a read takes full-width rows at one buffer sample per pixel, so that a row can be
// copied from start to end. In an image 100 wide, a window 50 wide fails this, and so do 100 rows
// read into a buffer of 50.
bool WholeRowsRead(GDALRWFlag flag, int x, int width, int rasterWidth, int bufferWidth, int height,
                   int bufferHeight) {
    return flag == GF_Read && x == 0 && width == rasterWidth && bufferWidth == width &&
           bufferHeight == height;
}

class TPullBand final : public GDALRasterBand {
public:
    TPullBand(TPullDataset& dataset, int band, GDALDataType type, int width, int height) {
        poDS = &dataset;
        nBand = band;
        eDataType = type;
        nRasterXSize = width;
        nRasterYSize = height;
        nBlockXSize = width;
        // With blocks one row high and as wide as the image, the block y that IReadBlock gets is
        // the row number and its x index can be ignored.
        nBlockYSize = 1;
    }

    double GetNoDataValue(int* success) override { return Value(FNoData, success); }
    CPLErr SetNoDataValue(double value) override {
        FNoData = value;
        return CE_None;
    }
    double GetOffset(int* success) override { return Value(FOffset, success, 0); }
    CPLErr SetOffset(double value) override {
        FOffset = value;
        return CE_None;
    }
    double GetScale(int* success) override { return Value(FScale, success, 1); }
    CPLErr SetScale(double value) override {
        FScale = value;
        return CE_None;
    }
    const char* GetUnitType() override { return FUnit.c_str(); }
    CPLErr SetUnitType(const char* unit) override {
        FUnit = unit ? unit : "";
        return CE_None;
    }

protected:
    CPLErr IReadBlock(int, int y, void* data) override {
        const std::uint8_t* row = Pulled().Row(nBand - 1, y);
        if (!row) return CE_Failure;
        std::memcpy(data, row, std::size_t(nRasterXSize) * GDALGetDataTypeSizeBytes(eDataType));
        return CE_None;
    }

    // Copies row by row from the current block, converting to the buffer's type. Reading one band
    // over rows that span several blocks leaves the earlier blocks behind, and the other bands can
    // then no longer be read there.
    CPLErr IRasterIO(GDALRWFlag flag, int x, int y, int width, int height, void* data,
                     int bufferWidth, int bufferHeight, GDALDataType bufferType,
                     GSpacing pixelSpace, GSpacing lineSpace,
                     GDALRasterIOExtraArg* extra) override {
        if (!WholeRowsRead(flag, x, width, nRasterXSize, bufferWidth, height, bufferHeight))
            return GDALRasterBand::IRasterIO(flag, x, y, width, height, data, bufferWidth,
                                             bufferHeight, bufferType, pixelSpace, lineSpace,
                                             extra);
        const int bytes = GDALGetDataTypeSizeBytes(eDataType);
        for (int r = 0; r < height; ++r) {
            const std::uint8_t* row = Pulled().Row(nBand - 1, y + r);
            if (!row) return CE_Failure;
            GDALCopyWords64(row, eDataType, bytes, static_cast<GByte*>(data) + r * lineSpace,
                            bufferType, static_cast<int>(pixelSpace), width);
        }
        return CE_None;
    }

private:
    TPullDataset& Pulled() { return *static_cast<TPullDataset*>(poDS); }

    // Tells GDAL through success whether a value was ever set. An unset offset reads as 0 and an
    // unset scale as 1, which leave samples unchanged.
    static double Value(const std::optional<double>& value, int* success, double otherwise = 0) {
        if (success) *success = value.has_value();
        return value.value_or(otherwise);
    }

    std::optional<double> FNoData, FOffset, FScale;
    std::string FUnit;
};

}  // namespace

// The blocks are held by reference and must outlive the dataset. SetBand hands each band over to
// the dataset, which deletes it.
TPullDataset::TPullDataset(const TSampleHeader& header, GDALDataType type, TSampleBlocks& blocks)
    : FBlocks(blocks), FRowBytes(header.RowBytes()) {
    nRasterXSize = header.Width;
    nRasterYSize = header.Height;
    eAccess = GA_ReadOnly;
    // GDAL counts bands from 1 and Row counts planes from 0, hence the band number less one
    // wherever Row is called.
    for (int b = 0; b < header.Bands; ++b)
        SetBand(b + 1, new TPullBand(*this, b + 1, type, header.Width, header.Height));
}

TPullDataset::~TPullDataset() {
    // Frees the strings inside the points; the vector frees only the array.
    if (!FGcps.empty()) GDALDeinitGCPs(static_cast<int>(FGcps.size()), FGcps.data());
}

// The pointer leads into the current block, so callers copy the row before they ask for another.
// No exception leaves this method: GDAL's code above it sees just a null row, turned into
// CE_Failure.
const std::uint8_t* TPullDataset::Row(int band, int y) {
    try {
        // A failure is final: later reads fail at once and take no further block.
        if (FFailure) return nullptr;
        // Only rows above the current block are refused. Within it, rows and bands may be read in
        // any order and more than once.
        if (y < FBlock.Y) throw std::logic_error("rows were read out of order");
        while (y >= FBlock.Y + FBlock.Rows) FBlock = FBlocks.Next();
        // For a block with Y 128 and Rows 64, row 130 starts 2 * FRowBytes into the band's plane;
        // row 192 would first have taken the next block.
        return FBlock.Planes[std::size_t(band)] + FRowBytes * std::size_t(y - FBlock.Y);
    } catch (...) {
        FFailure = std::current_exception();
        CPLError(CE_Failure, CPLE_AppDefined, "The rows to be written could not be made");
        return nullptr;
    }
}

CPLErr TPullDataset::IRasterIO(GDALRWFlag flag, int x, int y, int width, int height, void* data,
                               int bufferWidth, int bufferHeight, GDALDataType bufferType,
                               int bandCount, int* bandMap, GSpacing pixelSpace, GSpacing lineSpace,
                               GSpacing bandSpace, GDALRasterIOExtraArg* extra) {
    if (!WholeRowsRead(flag, x, width, nRasterXSize, bufferWidth, height, bufferHeight))
        return GDALDataset::IRasterIO(flag, x, y, width, height, data, bufferWidth, bufferHeight,
                                      bufferType, bandCount, bandMap, pixelSpace, lineSpace,
                                      bandSpace, extra);
    const GDALDataType type = GetRasterBand(1)->GetRasterDataType();
    const int bytes = GDALGetDataTypeSizeBytes(type);
    // Bands go inside rows, so that every band of a row is read while its block is current. With
    // the loops swapped, a request spanning two blocks would fail at its second band.
    for (int r = 0; r < height; ++r)
        for (int i = 0; i < bandCount; ++i) {
            const std::uint8_t* row = Row(bandMap[i] - 1, y + r);
            if (!row) return CE_Failure;
            // With three interleaved byte bands, pixelSpace 3, bandSpace 1 and lineSpace 300, band
            // index 2 of row 1 starts at byte 302 of the buffer.
            GDALCopyWords64(row, type, bytes,
                            static_cast<GByte*>(data) + r * lineSpace + i * bandSpace, bufferType,
                            static_cast<int>(pixelSpace), width);
        }
    return CE_None;
}

CPLErr TPullDataset::GetGeoTransform(double* transform) {
    // Until a transform is set, the base class answers with GDAL's default one and a failure code.
    if (!FTransform) return GDALDataset::GetGeoTransform(transform);
    std::memcpy(transform, FTransform->data(), sizeof(double) * 6);
    return CE_None;
}

CPLErr TPullDataset::SetGeoTransform(double* transform) {
    FTransform.emplace();
    std::memcpy(FTransform->data(), transform, sizeof(double) * 6);
    return CE_None;
}

const OGRSpatialReference* TPullDataset::GetSpatialRef() const {
    // GDAL callers take null to mean that there is no reference system.
    return FReference.IsEmpty() ? nullptr : &FReference;
}

CPLErr TPullDataset::SetSpatialRef(const OGRSpatialReference* reference) {
    FReference.Clear();
    if (reference) FReference = *reference;
    return CE_None;
}

int TPullDataset::GetGCPCount() { return static_cast<int>(FGcps.size()); }

const GDAL_GCP* TPullDataset::GetGCPs() { return FGcps.empty() ? nullptr : FGcps.data(); }

const OGRSpatialReference* TPullDataset::GetGCPSpatialRef() const {
    return FGcpReference.IsEmpty() ? nullptr : &FGcpReference;
}

CPLErr TPullDataset::SetGCPs(int count, const GDAL_GCP* points,
                             const OGRSpatialReference* reference) {
    // The old strings must go before assign overwrites the pointers to them.
    if (!FGcps.empty()) GDALDeinitGCPs(static_cast<int>(FGcps.size()), FGcps.data());
    FGcps.assign(std::size_t(count), GDAL_GCP{});
    GDALInitGCPs(count, FGcps.data());
    for (int i = 0; i < count; ++i) {
        GDAL_GCP& p = FGcps[std::size_t(i)];
        // GDALInitGCPs gave each point empty strings of its own, which the struct copy below would
        // leak. The copy then holds the caller's pointers, so both strings are duplicated;
        // otherwise GDALDeinitGCPs would later free the caller's memory.
        CPLFree(p.pszId);
        CPLFree(p.pszInfo);
        p = points[i];
        p.pszId = CPLStrdup(points[i].pszId);
        p.pszInfo = CPLStrdup(points[i].pszInfo);
    }
    FGcpReference.Clear();
    if (reference) FGcpReference = *reference;
    return CE_None;
}

}  // namespace bowmend::gdal
