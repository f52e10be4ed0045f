#pragma once
// A GDAL dataset opened for reading, in the process that parses it: the GDAL reader
// program, or a fuzzer. Everything here meets hostile files; the program reaches it only
// through TGdalRowSource, from another process.

#include <gdal_priv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GDALDescription.h"
#include "platform/Exceptions.h"

namespace bowmend::gdal {

// A name of a container of several datasets, which names none of them.
class EManyDatasets : public EInvalidGraphic {
    using EInvalidGraphic::EInvalidGraphic;
};

// Whether a file's own structures are searched for data kept in other files before GDAL
// opens it (GDALOutsideData.h); off only where a test sees the guards hold alone.
enum class TStorageCheck { On, Off };

class TOpenDataset {
public:
    // Opens name, a local file or a subdataset name; a container of one dataset opens
    // that dataset. Raises as ReadGdalImage does, before any sample is read.
    explicit TOpenDataset(const std::string& name, TStorageCheck check = TStorageCheck::On);

    const TGdalDescription& Description() const { return FDescription; }
    std::size_t RowBytes() const;
    // Rows [y, y + rows) of band into out, RowBytes() * rows bytes. Raises
    // EInvalidGraphic with GDAL's reason.
    void ReadRows(int band, int y, int rows, std::uint8_t* out);

private:
    bool ReadStrip(int y, int rows);
    // band < 0: every band's.
    void DropBlocksAbove(int below, int band = -1);

    GDALDatasetUniquePtr FDataset;
    TGdalDescription FDescription;
    // All bands of the strip read last, for files that keep a pixel's bands together.
    std::vector<std::uint8_t> FStrip;
    int FStripY = 0, FStripRows = 0;
};

// The names of the datasets a container holds, in its order; none for a file that is
// one raster. Raises as TOpenDataset does for a file nothing can open.
std::vector<TGdalDataset> ListSubdatasets(const std::string& name,
                                          TStorageCheck check = TStorageCheck::On);

// The driver that takes name, as GDAL names it ("GTiff", "HDF4Image"); empty for none.
// Identifying may itself run a driver on the file.
std::string IdentifyDriver(const std::string& name);
// The driver a name's prefix or its file's first bytes point to, without running one.
std::string LikelyDriver(const std::string& name);

}  // namespace bowmend::gdal
