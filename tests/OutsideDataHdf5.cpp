// HDF5 datasets whose samples lie in another file.

#include <hdf5.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "OutsideData.h"

namespace bowmend::test::outside {

namespace {

// Builds HDF5 files whose dataset "data" draws on a second file, or is stored through a given
// filter. Where the layout matters, a property list is filled first and then passed to the
// dataset's creation, because HDF5 fixes storage at that point. The link and the virtual dataset
// first need a source, written by WriteSource. Check turns failures into exceptions, and THandle
// closes what was opened when a function ends either way.
constexpr hsize_t Width = 64, Height = 48;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("HDF5 could not ") + what);
}

// Owns one HDF5 id together with the close function for its kind. A negative id throws in the
// constructor, so the destructor never sees one, and without copies each id is closed once.
class THandle {
public:
    THandle(hid_t id, herr_t (*close)(hid_t)) : FId(id), FClose(close) { Check(id >= 0, "open"); }
    ~THandle() { FClose(FId); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    hid_t operator*() const { return FId; }

private:
    hid_t FId;
    herr_t (*FClose)(hid_t);
};

THandle Space() {
    // HDF5 lists the slowest dimension first, so rows come before columns.
    const hsize_t dims[] = {Height, Width};
    return {H5Screate_simple(2, dims, nullptr), H5Sclose};
}

THandle NewFile(const std::string& path) {
    return {H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), H5Fclose};
}

// A plain dataset of ramp samples, for links and virtual datasets to point at.
void WriteSource(const std::string& path) {
    const THandle file = NewFile(path), space = Space();
    const THandle data(
        H5Dcreate2(*file, "data", H5T_NATIVE_UINT16, *space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
        H5Dclose);
    std::vector<std::uint16_t> samples(Width * Height);
    // 64 * 48 = 3072 samples, so the ramp runs from 0 to 3071 without wrapping.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint16_t(i);
    Check(H5Dwrite(*data, H5T_NATIVE_UINT16, H5S_ALL, H5S_ALL, H5P_DEFAULT, samples.data()) >= 0,
          "write");
}

}  // namespace

void Hdf5ExternalStorage(const std::string& path, const std::string& elsewhere) {
    const THandle file = NewFile(path), space = Space();
    const THandle properties(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    // One segment from offset 0, 64 * 48 * 2 = 6144 bytes: the size of the whole dataset. No
    // samples are written here.
    Check(H5Pset_external(*properties, elsewhere.c_str(), 0, Width * Height * 2) >= 0,
          "set external storage");
    const THandle data(
        H5Dcreate2(*file, "data", H5T_NATIVE_UINT16, *space, H5P_DEFAULT, *properties, H5P_DEFAULT),
        H5Dclose);
}

void Hdf5ExternalLink(const std::string& path, const std::string& elsewhere) {
    WriteSource(elsewhere);
    const THandle file = NewFile(path);
    // The link stores only the file name and the path "/data" within it.
    Check(H5Lcreate_external(elsewhere.c_str(), "/data", *file, "data", H5P_DEFAULT, H5P_DEFAULT) >=
              0,
          "link");
}

void Hdf5Filtered(const std::string& path, unsigned filter) {
    const THandle file = NewFile(path), space = Space();
    const THandle properties(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    // Filters work on chunks, so the layout must be chunked; this gives two chunks of 24 rows.
    const hsize_t chunk[] = {Height / 2, Width};
    // Mandatory means that a filter that cannot run is an error, instead of the samples being
    // stored without it.
    Check(H5Pset_chunk(*properties, 2, chunk) >= 0 &&
              H5Pset_filter(*properties, filter, H5Z_FLAG_MANDATORY, 0, nullptr) >= 0,
          "set the filter (is its plugin in HDF5_PLUGIN_PATH?)");
    const THandle data(
        H5Dcreate2(*file, "data", H5T_NATIVE_UINT16, *space, H5P_DEFAULT, *properties, H5P_DEFAULT),
        H5Dclose);
    std::vector<std::uint16_t> samples(Width * Height);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint16_t(i);
    Check(H5Dwrite(*data, H5T_NATIVE_UINT16, H5S_ALL, H5S_ALL, H5P_DEFAULT, samples.data()) >= 0,
          "write");
}

void Hdf5VirtualDataset(const std::string& path, const std::string& elsewhere) {
    WriteSource(elsewhere);
    const THandle file = NewFile(path), space = Space(), source = Space();
    const THandle properties(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    // Both spaces are 48 by 64 and wholly selected, so each sample maps to the one at the same
    // place in the source.
    Check(H5Pset_virtual(*properties, *space, elsewhere.c_str(), "/data", *source) >= 0,
          "map a virtual dataset");
    const THandle data(
        H5Dcreate2(*file, "data", H5T_NATIVE_UINT16, *space, H5P_DEFAULT, *properties, H5P_DEFAULT),
        H5Dclose);
}

}  // namespace bowmend::test::outside
