#include "GDALLibraries.h"

#include <cpl_conv.h>
#include <cpl_multiproc.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <netcdf.h>
#include <ogr_spatialref.h>

#include <ctime>

#include "GDALFileGuard.h"
#include "GDALSession.h"

namespace bowmend::gdal {

namespace {

// PROJ's settings and database, which GDAL asks whenever a file names a coordinate
// system; the thread's context keeps the database open.
void OpenProjDatabase() {
    OGRSpatialReference wgs84;
    (void)wgs84.importFromEPSG(4326);
}

// netCDF reads its settings and the user's cloud credentials when it starts: with no file
// named, none of the user's is read (the reader reaches no network anyway).
void StartNetCdf() {
    guard::TScope none({});
    nc_initialize();
    (void)none.End();
}

}  // namespace

void LoadLibrariesAhead() {
    UseGdal();
    // GDAL sizes its caches and threads by what the control group allows.
    (void)CPLGetUsablePhysicalRAM();
    (void)CPLGetNumCPUs();
    (void)GDALGetCacheMax64();
    ::tzset();
    OpenProjDatabase();
    LoadHdf5FiltersAhead();
    StartNetCdf();
}

}  // namespace bowmend::gdal
