// bowmend-outsidegen KIND FILE ELSEWHERE: writes FILE, whose dataset "data" takes its
// samples from ELSEWHERE. KIND: hdf5-storage, hdf5-link, hdf5-virtual, hdf4-external;
// hdf5-filter FILE NUMBER writes the samples through that filter instead.

#include <cstdio>
#include <exception>
#include <string>

#include "OutsideData.h"

int main(int argc, char** argv) {
    using namespace bowmend::test::outside;
    if (argc != 4) {
        std::fputs("usage: bowmend-outsidegen KIND FILE ELSEWHERE\n", stderr);
        return 2;
    }
    const std::string kind = argv[1];
    try {
        if (kind == "hdf5-storage")
            Hdf5ExternalStorage(argv[2], argv[3]);
        else if (kind == "hdf5-link")
            Hdf5ExternalLink(argv[2], argv[3]);
        else if (kind == "hdf5-virtual")
            Hdf5VirtualDataset(argv[2], argv[3]);
        else if (kind == "hdf5-filter")
            Hdf5Filtered(argv[2], unsigned(std::stoul(argv[3])));
        else if (kind == "hdf4-external")
            Hdf4ExternalElement(argv[2], argv[3]);
        else
            return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bowmend-outsidegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
