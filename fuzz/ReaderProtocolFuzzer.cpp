// The program's side of the GDAL reader's protocol, on any bytes a reader taken over by
// a hostile file could send: each message is parsed or refused as garbled, never read
// past its end, and never sized by what it claims beyond its own length.
#include <cstddef>
#include <cstdint>
#include <span>

#include "raster/gdal/GDALReaderProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace p = bowmend::gdal::protocol;
    if (size == 0) return 0;
    p::TReader in(std::span(data + 1, size - 1));
    try {
        switch (data[0] % 3) {
            case 0: {
                const bowmend::TGdalDescription d = p::GetDescription(in);
                if (d.BandInfo.size() != std::size_t(d.Bands)) __builtin_trap();
                break;
            }
            case 1:
                (void)p::GetDatasets(in);
                break;
            default:
                (void)p::GetReadRequest(in);
        }
    } catch (const p::EGarbled&) {
    }
    return 0;
}
