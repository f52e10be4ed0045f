#pragma once
// A dataset whose rows are made as a driver copying it reads them, top to bottom, for
// the formats GDAL writes only by copying (PNG): the rows come from blocks one after
// another and are never all in memory. Reads of whole rows skip GDAL's block cache.

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster/image/SampleRows.h"

namespace bowmend::gdal {

class TPullDataset final : public GDALDataset {
public:
    TPullDataset(const TSampleHeader& header, GDALDataType type, TSampleBlocks& blocks);
    ~TPullDataset() override;

    // What taking a block failed of, if it did: GDAL only hears that reading failed.
    std::exception_ptr Failure() const { return FFailure; }

    // Band b's row y; rows are asked for from the top down. Null, with the failure
    // kept, when they cannot be made or are asked for out of order.
    const std::uint8_t* Row(int band, int y);

    CPLErr GetGeoTransform(double* transform) override;
    CPLErr SetGeoTransform(double* transform) override;
    const OGRSpatialReference* GetSpatialRef() const override;
    CPLErr SetSpatialRef(const OGRSpatialReference* reference) override;
    int GetGCPCount() override;
    const GDAL_GCP* GetGCPs() override;
    const OGRSpatialReference* GetGCPSpatialRef() const override;
    CPLErr SetGCPs(int count, const GDAL_GCP* points,
                   const OGRSpatialReference* reference) override;

protected:
    CPLErr IRasterIO(GDALRWFlag flag, int x, int y, int width, int height, void* data,
                     int bufferWidth, int bufferHeight, GDALDataType bufferType, int bandCount,
                     int* bandMap, GSpacing pixelSpace, GSpacing lineSpace, GSpacing bandSpace,
                     GDALRasterIOExtraArg* extra) override;

private:
    TSampleBlocks& FBlocks;
    std::size_t FRowBytes;
    TSampleBlock FBlock;
    std::exception_ptr FFailure;
    std::optional<std::array<double, 6>> FTransform;
    OGRSpatialReference FReference, FGcpReference;
    std::vector<GDAL_GCP> FGcps;
};

}  // namespace bowmend::gdal
