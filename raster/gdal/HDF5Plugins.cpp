// HDF5 loads a filter's plugin when a dataset first needs it, searching its plugin
// folders: here every plugin there is loaded before any file is opened, as HDF5 would
// load it, and HDF5's own loading is turned off.

#include <dirent.h>
#include <dlfcn.h>
#include <hdf5.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "GDALLibraries.h"

namespace bowmend::gdal {

namespace {

constexpr std::size_t MaxPathBytes = 4096;

std::vector<std::string> PluginFolders() {
    std::vector<std::string> folders;
    unsigned count = 0;
    if (H5PLsize(&count) < 0) return folders;
    for (unsigned i = 0; i < count; ++i) {
        std::vector<char> path(MaxPathBytes + 1, '\0');
        if (H5PLget(i, path.data(), MaxPathBytes) > 0) folders.emplace_back(path.data());
    }
    return folders;
}

// HDF5's own test of a plugin's name.
bool LooksLikePlugin(const std::string& folder, const std::string& name) {
    struct stat status {};
    return name.starts_with("lib") && name.find(".so") != std::string::npos &&
           ::stat((folder + "/" + name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void Register(const std::string& path) {
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    using TType = H5PL_type_t (*)();
    using TInfo = const void* (*)();
    const auto type = reinterpret_cast<TType>(::dlsym(library, "H5PLget_plugin_type"));
    const auto info = reinterpret_cast<TInfo>(::dlsym(library, "H5PLget_plugin_info"));
    const auto* filter = type && info && type() == H5PL_TYPE_FILTER
                             ? static_cast<const H5Z_class2_t*>(info())
                             : nullptr;
    if (filter && H5Zfilter_avail(filter->id) <= 0 && H5Zregister(filter) >= 0) return;
    ::dlclose(library);
}

}  // namespace

void LoadHdf5FiltersAhead() {
    H5E_BEGIN_TRY {
        H5open();
        H5PLset_loading_state(0);
        for (const std::string& folder : PluginFolders()) {
            DIR* entries = ::opendir(folder.c_str());
            if (!entries) continue;
            while (const dirent* entry = ::readdir(entries))
                if (LooksLikePlugin(folder, entry->d_name)) Register(folder + "/" + entry->d_name);
            ::closedir(entries);
        }
    }
    H5E_END_TRY;
}

}  // namespace bowmend::gdal
