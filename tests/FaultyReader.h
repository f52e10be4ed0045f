#pragma once
// Points this process, and the programs it starts, at the GDAL reader of the tests,
// which makes the fault named ("crash@open:MARK", see raster/gdal/GDALReaderFaults.h)
// on datasets whose names hold MARK.

#include <cstdlib>
#include <string>

namespace bowmend::test {

class TFaultyReader {
public:
    explicit TFaultyReader(const std::string& fault) {
        ::setenv("BOWMEND_GDAL_READER", BOWMEND_FAULTY_READER, 1);
        ::setenv("BOWMEND_READER_FAULT", fault.c_str(), 1);
    }
    ~TFaultyReader() {
        ::unsetenv("BOWMEND_GDAL_READER");
        ::unsetenv("BOWMEND_READER_FAULT");
    }
    TFaultyReader(const TFaultyReader&) = delete;
    TFaultyReader& operator=(const TFaultyReader&) = delete;
};

}  // namespace bowmend::test
