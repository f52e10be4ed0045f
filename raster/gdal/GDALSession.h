#pragma once
// What every GDAL call here needs: the drivers registered once with a modest block
// cache, and GDAL's error messages caught for our exceptions instead of printed.

#include <cpl_error.h>

#include <string>

namespace bowmend::gdal {

// Safe to call from any thread, any number of times.
void UseGdal();

// Only the formats this program is for; every other driver stays out of reach.
inline const char* const ReadingDrivers[] = {"GTiff", "PNG",       "HDF4",   "HDF4Image",
                                             "HDF5",  "HDF5Image", "netCDF", nullptr};

// Catches GDAL's messages on this thread while alive.
class TGdalErrors {
public:
    TGdalErrors();
    ~TGdalErrors();
    TGdalErrors(const TGdalErrors&) = delete;
    TGdalErrors& operator=(const TGdalErrors&) = delete;

    void Clear();
    bool Failed() const { return !FFailure.empty(); }
    // The first failure's message, else the last warning's, else GDAL's last message.
    std::string Reason() const;

private:
    static void CPL_STDCALL Catch(CPLErr level, CPLErrorNum number, const char* message);

    std::string FFailure;
    std::string FWarning;
};

}  // namespace bowmend::gdal
