/*
 * Finds the first place where an HDF5 file keeps data in another file and returns that file's
 * name. Hdf5ExternalFile lets H5Lvisit call Visit for each link; hard links lead to ObjectStorage
 * and StorageFile, the others to LinkTarget. The result travels through the void pointer, and an
 * engaged optional, even one holding an empty string, means found.
 */
#include <hdf5.h>

#include <algorithm>
#include <vector>

#include "HDFExternalFiles.h"

namespace bowmend::gdal {

namespace {

constexpr std::size_t MaxNameBytes = 4096;

// Owns one HDF5 identifier and closes it with the function given for its kind. A negative
// identifier is a failed call and is not closed; copying is barred because it would close the
// identifier twice.
class THandle {
public:
    THandle(hid_t id, herr_t (*close)(hid_t)) : FId(id), FClose(close) {}
    ~THandle() {
        if (FId >= 0) FClose(FId);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    explicit operator bool() const { return FId >= 0; }
    hid_t operator*() const { return FId; }

private:
    hid_t FId;
    herr_t (*FClose)(hid_t);
};

// Callers let HDF5 write one byte less than the zero-filled buffer holds, so a name that fills it
// still ends.
std::string Text(const std::vector<char>& buffer) { return std::string(buffer.data()); }

// Only external links leave the file (a user-defined kind the library was not taught is
// never followed).
std::optional<std::string> LinkTarget(hid_t group, const char* name, const H5L_info_t& info) {
    if (info.type != H5L_TYPE_EXTERNAL) return std::nullopt;
    std::vector<char> value(std::min<std::size_t>(info.u.val_size, MaxNameBytes) + 1, '\0');
    const char* file = nullptr;
    const char* object = nullptr;
    if (H5Lget_val(group, name, value.data(), value.size(), H5P_DEFAULT) >= 0 &&
        H5Lunpack_elink_val(value.data(), value.size(), nullptr, &file, &object) >= 0 && file)
        return std::string(file);
    // An external link whose value cannot be read or unpacked is still reported, under the link's
    // own name.
    return std::string(name);
}

std::optional<std::string> StorageFile(hid_t dataset) {
    const THandle properties(H5Dget_create_plist(dataset), H5Pclose);
    if (!properties) return std::nullopt;
    std::vector<char> name(MaxNameBytes + 1, '\0');
    if (H5Pget_external_count(*properties) > 0) {
        off_t offset = 0;
        hsize_t size = 0;
        H5Pget_external(*properties, 0, MaxNameBytes, name.data(), &offset, &size);
        return Text(name);
    }
    std::size_t mappings = 0;
    if (H5Pget_layout(*properties) != H5D_VIRTUAL ||
        H5Pget_virtual_count(*properties, &mappings) < 0)
        return std::nullopt;
    // "." is the virtual dataset's own file.
    for (std::size_t i = 0; i < mappings; ++i) {
        std::fill(name.begin(), name.end(), '\0');
        // A failed query also ends the search, so a mapping that cannot be read counts as
        // external.
        if (H5Pget_virtual_filename(*properties, i, name.data(), MaxNameBytes) < 0 ||
            Text(name) != ".")
            return Text(name);
    }
    return std::nullopt;
}

std::optional<std::string> ObjectStorage(hid_t group, const char* name) {
    const THandle object(H5Oopen(group, name, H5P_DEFAULT), H5Oclose);
    if (!object || H5Iget_type(*object) != H5I_DATASET) return std::nullopt;
    return StorageFile(*object);
}

// Every link once; a dataset is reached through each of its names.
herr_t Visit(hid_t group, const char* name, const H5L_info_t* info, void* found) {
    auto& target = *static_cast<std::optional<std::string>*>(found);
    target =
        info->type == H5L_TYPE_HARD ? ObjectStorage(group, name) : LinkTarget(group, name, *info);
    // A positive return stops H5Lvisit, so a later link cannot overwrite the name found.
    return target ? 1 : 0;
}

}  // namespace

std::optional<std::string> Hdf5ExternalFile(const std::string& path) {
    std::optional<std::string> found;
    // Turns off HDF5's automatic error printing; the file handle closes inside the block, so
    // errors on closing stay silent too.
    H5E_BEGIN_TRY {
        const THandle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        if (file) H5Lvisit(*file, H5_INDEX_NAME, H5_ITER_NATIVE, Visit, &found);
    }
    H5E_END_TRY;
    return found;
}

}  // namespace bowmend::gdal
