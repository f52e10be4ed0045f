#include "GDALSession.h"

#include <cpl_conv.h>
#include <gdal.h>

#include <mutex>

#include "GDALFiles.h"

namespace bowmend {

namespace gdal {

namespace {
// Whole bands are read and written in one call, so a large cache buys nothing and
// would only add to the 2 GiB the planes may take.
constexpr GIntBig BlockCacheBytes = GIntBig{64} << 20;
}  // namespace

void UseGdal() {
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        if (CPLGetConfigOption("GDAL_CACHEMAX", nullptr) == nullptr)
            GDALSetCacheMax64(BlockCacheBytes);
    });
}

TGdalErrors::TGdalErrors() {
    CPLErrorReset();
    CPLPushErrorHandlerEx(&TGdalErrors::Catch, this);
}

TGdalErrors::~TGdalErrors() { CPLPopErrorHandler(); }

void TGdalErrors::Clear() {
    FFailure.clear();
    FWarning.clear();
    CPLErrorReset();
}

std::string TGdalErrors::Reason() const {
    if (!FFailure.empty()) return FFailure;
    if (!FWarning.empty()) return FWarning;
    const char* last = CPLGetLastErrorMsg();
    return last && *last ? last : "GDAL gave no reason";
}

void CPL_STDCALL TGdalErrors::Catch(CPLErr level, CPLErrorNum, const char* message) {
    auto* self = static_cast<TGdalErrors*>(CPLGetErrorHandlerUserData());
    const std::string text = message ? message : "";
    if (level >= CE_Failure && self->FFailure.empty())
        self->FFailure = text;
    else if (level == CE_Warning)
        self->FWarning = text;
}

}  // namespace gdal

std::string GdalVersion() { return std::string("GDAL ") + GDALVersionInfo("RELEASE_NAME"); }

}  // namespace bowmend
