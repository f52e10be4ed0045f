/*
 * Finds words for an open that failed: WhyNotOpened takes the files a name refers to and runs the
 * checks in order, and the first finding is the answer. The early checks read raw bytes through
 * TFileBytes, while the later ones open the file again through GDAL. An empty string or false
 * means a check has nothing to say, so what cannot be told falls through to GDAL's own reason.
 */
#include "GDALDiagnosis.h"

#include <gdal_priv.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "GDALFileBytes.h"
#include "GDALMetadata.h"
#include "GDALNames.h"
#include "GDALSession.h"
#include "HDFDeclaredEnd.h"

namespace bowmend::gdal {

namespace {

// Groups followed into and arrays looked at: a hostile file may hold any number.
constexpr int MaxGroupDepth = 8;
constexpr int MaxArrays = 4096;
constexpr std::size_t MaxListed = 20;

std::string CutShort(const std::string& kind, std::uint64_t held, std::uint64_t declared) {
    return "The " + kind + " file is cut short: it holds " + std::to_string(held) + " of its " +
           std::to_string(declared) + " bytes";
}

std::string WhyCutShort(const std::string& path) {
    TFileBytes file(path);
    const TReadAt read = file.Reader();
    // Only an end beyond the file's size counts: extra bytes after the declared end are no cut.
    if (const auto end = Hdf5DeclaredEnd(read, file.Size()); end && *end > file.Size())
        return CutShort("HDF5", file.Size(), *end);
    if (const auto end = Hdf4DeclaredEnd(read); end && *end > file.Size())
        return CutShort("HDF4", file.Size(), *end);
    return {};
}

bool StartsAsNetCdf(const std::string& path) {
    TFileBytes file(path);
    std::array<std::uint8_t, 4> head{};
    // A file of fewer than four bytes is of neither kind.
    if (file.Read(0, head) != head.size()) return false;
    const bool classic = head[0] == 'C' && head[1] == 'D' && head[2] == 'F' &&
                         (head[3] == 1 || head[3] == 2 || head[3] == 5);
    // netCDF-4 files are HDF5 files, so an HDF5 file starting with this signature passes too.
    return classic || (head[0] == 0x89 && head[1] == 'H' && head[2] == 'D' && head[3] == 'F');
}

// False needs a complete walk: at either limit the answer is true, so a file too large to search
// is never said to lack a raster. The count in arrays is shared by the whole recursion, not kept
// per group.
bool HoldsRaster(GDALGroup& group, int depth, int& arrays) {
    for (const std::string& name : group.GetMDArrayNames()) {
        if (++arrays > MaxArrays) return true;
        const auto array = group.OpenMDArray(name);
        if (array && array->GetDimensionCount() >= 2) return true;
    }
    if (depth >= MaxGroupDepth) return true;
    for (const std::string& name : group.GetGroupNames()) {
        const auto inner = group.OpenGroup(name);
        if (inner && HoldsRaster(*inner, depth + 1, arrays)) return true;
    }
    return false;
}

// Where netCDF's arrays can be listed at all, whether one of them is an image.
bool NetCdfWithoutRaster(const std::string& path) {
    if (!StartsAsNetCdf(path)) return false;
    const char* const netCdf[] = {"netCDF", nullptr};
    GDALDatasetUniquePtr file(GDALDataset::Open(
        NameForGdal(path).c_str(), GDAL_OF_MULTIDIM_RASTER | GDAL_OF_READONLY, netCdf));
    const auto root = file ? file->GetRootGroup() : nullptr;
    int arrays = 0;
    // A file that the netCDF driver cannot open, or that gives no root group, yields false:
    // nothing is claimed about it.
    return root && !HoldsRaster(*root, 0, arrays);
}

bool IsVrt(const std::string& path) {
    TFileBytes file(path);
    std::array<std::uint8_t, 64> head{};
    const std::size_t got = file.Read(0, head);
    std::string_view text(reinterpret_cast<const char*>(head.data()), got);
    // For blank or empty text the search gives npos, which min turns into the text's size, since
    // remove_prefix may not pass the end.
    text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    return text.starts_with("<VRTDataset");
}

// A subdataset name the container does not list: a name not in it, or one GDAL does
// not follow, such as an HDF5 link into another file.
std::string MissingDataset(const std::string& name, const std::string& file) {
    GDALDatasetUniquePtr container(GDALDataset::Open(
        NameForGdal(file).c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, ReadingDrivers));
    if (!container) return {};
    const std::vector<std::string> names = SubdatasetNames(*container);
    // The container does list the name, so the failure has another cause.
    if (std::find(names.begin(), names.end(), name) != names.end()) return {};
    std::string text = "The file holds no dataset of that name";
    if (!names.empty()) text += "; it holds:";
    for (std::size_t i = 0; i < std::min<std::size_t>(names.size(), MaxListed); ++i)
        text += "\n  " + names[i];
    return text;
}

}  // namespace

std::string WhyNotOpened(const std::string& name, const std::string& gdalReason) {
    for (const std::string& file : NamedFiles(name)) {
        if (IsVrt(file))
            return "VRT files refer to other files and are not read: only the named file is";
        // This comes before the checks that open the file through GDAL, so a cut file is reported
        // as cut, not as lacking a dataset.
        if (std::string why = WhyCutShort(file); !why.empty()) return why;
        if (file == name && NetCdfWithoutRaster(file))
            return "The netCDF file holds no raster image: none of its variables has two "
                   "dimensions or more";
        if (file != name)
            if (std::string why = MissingDataset(name, file); !why.empty()) return why;
    }
    return gdalReason;
}

}  // namespace bowmend::gdal
