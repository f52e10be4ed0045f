/*
 * Refuses a dataset at the first of its files whose own structures point to another file, quoting
 * that file in the error.
 */
#include "GDALOutsideData.h"

#include "GDALFileBytes.h"
#include "GDALFileGuard.h"
#include "GDALNames.h"
#include "HDFDeclaredEnd.h"
#include "HDFExternalFiles.h"
#include "platform/Exceptions.h"

namespace bowmend::gdal {

namespace {

std::optional<std::string> ExternalFile(const std::string& path) {
    TFileBytes file(path);
    // Hdf4ExternalFile works on the reader already open here, while Hdf5ExternalFile takes the
    // path.
    if (Hdf5DeclaredEnd(file.Reader(), file.Size())) return Hdf5ExternalFile(path);
    return Hdf4ExternalFile(file.Reader());
}

}  // namespace

void CheckDataInNamedFile(const std::string& name) {
    for (const std::string& path : NamedFiles(name))
        if (const auto elsewhere = ExternalFile(path))
            throw EInvalidGraphic(guard::OutsideMessage(*elsewhere));
}

}  // namespace bowmend::gdal
