#pragma once
// Which files the reader lets the libraries open while they read a dataset: the files
// the user named, to be read, and nothing else: what the libraries need of the system
// was opened before (GDALLibraries.h). A dataset whose data lies in another file (HDF5
// external storage, external links and virtual datasets, HDF4 external elements,
// anything else that refers elsewhere, a system file or a device as much as a user's) is
// refused, whatever the format's way of pointing there: the reader's open calls pass
// through here (GDALOpenGuard.cpp).

#include <string>
#include <vector>

namespace bowmend::gdal::guard {

// From now on only the named files may be opened, and only to be read.
void Begin(const std::vector<std::string>& named);
// Anything may be opened again. Returns the first file refused since Begin, or "".
std::string End();

// Begin for the life of the object, or until its End.
class TScope {
public:
    explicit TScope(const std::vector<std::string>& named) { Begin(named); }
    ~TScope() {
        if (!FEnded) (void)End();
    }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;
    std::string End() {
        FEnded = true;
        return guard::End();
    }

private:
    bool FEnded = false;
};

// Whether path, relative to folder (AT_FDCWD for the working folder), may be opened
// with flags now; a refusal is remembered for End.
bool MayOpen(int folder, const char* path, int flags);
// The same for a stdio mode ("rb", "w+").
bool MayOpen(const char* path, const char* mode);

// What the reader says of a dataset that reached for file.
std::string OutsideMessage(const std::string& file);

}  // namespace bowmend::gdal::guard
