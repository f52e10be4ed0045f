// Any bytes, as a file of the format this target is built for (BOWMEND_FUZZ_EXTENSION),
// must give a description and rows, or an exception: never a crash in our own code, a
// hang or a runaway allocation. This runs the GDAL reader's code in this process, where
// the sanitizers see it; in the program a crash inside a driver takes only the reader's
// process down.
#include <cpl_conv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ScratchFile.h"
#include "platform/Exceptions.h"
#include "raster/gdal/GDALFileGuard.h"
#include "raster/gdal/GDALLibraries.h"
#include "raster/gdal/GDALNames.h"
#include "raster/gdal/GDALOpenDataset.h"
#include "raster/gdal/GDALReaderProtocol.h"
#include "raster/gdal/GDALSession.h"

namespace {

using namespace bowmend;
namespace p = gdal::protocol;

// Rows are read only of images up to this size, in strips of up to this many bytes: a
// few bytes may declare 2 GiB of data that is there, and decoding it sanitized takes
// minutes. The description, and every refusal, comes from every input.
constexpr std::uint64_t MaxFuzzImageBytes = std::uint64_t{64} << 20;
constexpr std::size_t StripBytes = std::size_t{4} << 20;
constexpr std::size_t MaxDatasets = 4;

const std::string& InputFile(const std::uint8_t* data, std::size_t size) {
    const std::string& name = fuzz::ScratchFile(BOWMEND_FUZZ_EXTENSION);
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) __builtin_trap();
    if (size && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
    return name;
}

// What the reader sends must come back whole from what the program takes.
void CheckRoundTrip(const TGdalDescription& d) {
    p::TWriter out;
    p::Put(out, d);
    p::TReader in(out.Bytes());
    const TGdalDescription back = p::GetDescription(in);
    if (back.Width != d.Width || back.Height != d.Height || back.Bands != d.Bands ||
        back.Type != d.Type || back.Metadata.size() != d.Metadata.size() ||
        back.Georeference.ControlPoints.size() != d.Georeference.ControlPoints.size())
        __builtin_trap();
}

void ReadRows(gdal::TOpenDataset& dataset) {
    const TGdalDescription& d = dataset.Description();
    if (dataset.RowBytes() * std::uint64_t(d.Height) * std::uint64_t(d.Bands) > MaxFuzzImageBytes)
        return;
    const int strip = static_cast<int>(
        std::clamp<std::size_t>(StripBytes / std::max<std::size_t>(dataset.RowBytes(), 1), 1, 64));
    std::vector<std::uint8_t> rows(dataset.RowBytes() * std::size_t(strip));
    for (int y = 0; y < d.Height; y += strip)
        for (int b = 0; b < d.Bands; ++b)
            dataset.ReadRows(b, y, std::min(strip, d.Height - y), rows.data());
}

// As in the reader, the libraries may open only the named file, and only to read it: a
// hostile HDF5 file otherwise has its family driver make thousands of files beside it.
gdal::guard::TScope OnlyNamed(const std::string& name) {
    return gdal::guard::TScope(gdal::NamedFiles(name));
}

// False when name is a container of several datasets.
bool Read(const std::string& name) {
    try {
        const auto onlyNamed = OnlyNamed(name);
        gdal::TOpenDataset dataset(name);
        CheckRoundTrip(dataset.Description());
        ReadRows(dataset);
    } catch (const gdal::EManyDatasets&) {
        return false;
    } catch (const Exception&) {
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
    CPLSetConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", "EMPTY_DIR");
    gdal::LoadLibrariesAhead();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& name = InputFile(data, size);
    {
        const auto onlyNamed = OnlyNamed(name);
        (void)gdal::LikelyDriver(name);
    }
    if (Read(name)) return 0;
    std::vector<TGdalDataset> datasets;
    try {
        const auto onlyNamed = OnlyNamed(name);
        datasets = gdal::ListSubdatasets(name);
    } catch (const Exception&) {
    }
    for (std::size_t i = 0; i < std::min(datasets.size(), MaxDatasets); ++i) Read(datasets[i].Name);
    return 0;
}
