// An HDF4 dataset whose samples lie in another file: an external element.

#include <mfhdf.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "OutsideData.h"

namespace bowmend::test::outside {

// Creates a 48 by 64 dataset of 16-bit samples, all 7, and names the external file before writing
// them, so that the samples go to elsewhere and path only describes them.
void Hdf4ExternalElement(const std::string& path, const std::string& elsewhere) {
    const int32 sd = SDstart(path.c_str(), DFACC_CREATE);
    if (sd == FAIL) throw std::runtime_error("HDF4 could not create " + path);
    int32 dims[] = {48, 64};
    const int32 sds = SDcreate(sd, "data", DFNT_UINT16, 2, dims);
    std::vector<uint16> samples(48 * 64, 7);
    int32 start[] = {0, 0};
    const bool ok = sds != FAIL && SDsetexternalfile(sds, elsewhere.c_str(), 0) != FAIL &&
                    SDwritedata(sds, start, nullptr, dims, samples.data()) != FAIL;
    // Both ids are closed before the throw below, as nothing else would release them.
    if (sds != FAIL) SDendaccess(sds);
    SDend(sd);
    if (!ok) throw std::runtime_error("HDF4 could not write an external element");
}

}  // namespace bowmend::test::outside
