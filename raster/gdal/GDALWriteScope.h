#pragma once
// What every GDAL writer shares: the sample types and drivers in GDAL's terms, and the
// scope of one write (its atomic target, GDAL's messages caught).

#include <cpl_conv.h>
#include <gdal_priv.h>

#include <string>

#include "GDALFiles.h"
#include "GDALSession.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"

namespace bowmend::gdal {

GDALDataType GdalTypeOf(TSampleType type);
const char* DriverName(TGdalFormat format);
// Raises Exception of kind Unsupported where GDAL here lacks the driver.
GDALDriver& DriverFor(TGdalFormat format);

// A GDAL message speaks of the temporary file; the user knows the target.
inline std::string InTermsOfTarget(std::string message, const std::string& temporary,
                                   const std::string& path) {
    for (auto at = message.find(temporary); at != std::string::npos;
         at = message.find(temporary, at + path.size()))
        message.replace(at, temporary.size(), path);
    return message;
}

// What every write needs around it: side files and the disk-space check off, GDAL's
// messages caught, the atomic target.
class TWriteScope {
public:
    explicit TWriteScope(const std::string& path)
        : FNoSideFiles("GDAL_PAM_ENABLED", "NO", false),
          FNoSpaceCheck("CHECK_DISK_FREE_SPACE", "FALSE", false),
          FPath(path),
          FTarget(path),
          FTemporary(FTarget.NameForLibraries()) {}

    const std::string& Path() const { return FPath; }
    const std::string& Temporary() const { return FTemporary; }
    void Check(bool done) {
        if (!done || FErrors.Failed())
            throw EWriteError("Error writing file \"" + FPath + "\". " +
                              InTermsOfTarget(FErrors.Reason(), FTemporary, FPath));
    }
    void Commit() { FTarget.Commit(); }

private:
    // Whatever a format cannot hold is left out, never put into a side file; the
    // temporary file's folder says nothing of the disk's room.
    CPLConfigOptionSetter FNoSideFiles, FNoSpaceCheck;
    TGdalErrors FErrors;
    std::string FPath;
    // As the pictures are: nothing under any name until complete, nothing left after
    // any signal, and any name the file system takes.
    TAtomicFileWriter FTarget;
    std::string FTemporary;
};

}  // namespace bowmend::gdal
