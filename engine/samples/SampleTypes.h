#pragma once
// Calls a generic function with the C++ type of an image's samples.

#include <cstdint>
#include <type_traits>

#include "raster/image/SampleImage.h"

namespace bowmend {

// work(std::type_identity<T>{}) for the sample type's T.
template <class Work>
decltype(auto) WithSampleType(TSampleType type, Work&& work) {
    switch (type) {
        case TSampleType::UInt8:
            return work(std::type_identity<std::uint8_t>{});
        case TSampleType::Int8:
            return work(std::type_identity<std::int8_t>{});
        case TSampleType::UInt16:
            return work(std::type_identity<std::uint16_t>{});
        case TSampleType::Int16:
            return work(std::type_identity<std::int16_t>{});
        case TSampleType::UInt32:
            return work(std::type_identity<std::uint32_t>{});
        case TSampleType::Int32:
            return work(std::type_identity<std::int32_t>{});
        case TSampleType::Float64:
            return work(std::type_identity<double>{});
        case TSampleType::Float32:
            break;
    }
    return work(std::type_identity<float>{});
}

// A band's special values, none for a band the image has no information about.
inline const TSpecialValues& SpecialOf(const TSampleImage& image, int band) {
    static const TSpecialValues none;
    return band < static_cast<int>(image.BandInfo.size()) ? image.BandInfo[band].Special : none;
}

}  // namespace bowmend
