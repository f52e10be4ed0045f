/*
 * Translates sample types and output formats into GDAL's data types and driver names, and looks up
 * the driver for a write. DriverFor takes its name from DriverName, so the two cannot disagree,
 * and it either returns a reference or throws.
 */
#include "GDALWriteScope.h"

namespace bowmend::gdal {

GDALDataType GdalTypeOf(TSampleType type) {
    switch (type) {
        case TSampleType::UInt8:
            return GDT_Byte;
        case TSampleType::Int8:
#if GDAL_VERSION_NUM >= GDAL_COMPUTE_VERSION(3, 7, 0)
            return GDT_Int8;
#else
            return GDT_Byte;
#endif
        case TSampleType::UInt16:
            return GDT_UInt16;
        case TSampleType::Int16:
            return GDT_Int16;
        case TSampleType::Float32:
            return GDT_Float32;
        case TSampleType::UInt32:
            return GDT_UInt32;
        case TSampleType::Int32:
            return GDT_Int32;
        case TSampleType::Float64:
            return GDT_Float64;
    }
    // Reached only by a value outside the listed sample types, which gives GDT_Unknown rather than
    // an exception.
    return GDT_Unknown;
}

const char* DriverName(TGdalFormat format) {
    switch (format) {
        case TGdalFormat::PNG:
            return "PNG";
        case TGdalFormat::COG:
            return "COG";
        case TGdalFormat::NetCDF:
            return "netCDF";
        case TGdalFormat::GeoTIFF:
            // Shares the final return, so a value outside the enumeration also becomes GTiff.
            break;
    }
    return "GTiff";
}

GDALDriver& DriverFor(TGdalFormat format) {
    UseGdal();
    const char* name = DriverName(format);
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name);
    if (!driver)
        throw Exception(std::string("GDAL here has no ") + name + " driver",
                        TErrorKind::Unsupported);
    return *driver;
}

}  // namespace bowmend::gdal
