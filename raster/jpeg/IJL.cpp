// The layer's entry points: record set-up and release, argument checks, dispatch.

#include "IJL.h"

#include "IJLCodec.h"

// Guards the way into the codec: each call checks the record's mark and its own arguments before
// handing over to the decoder or encoder, and reports trouble as a status, never an exception.
// ijlInit must come first, and ijlFree ends the record's use. The memory checks and row geometry
// here are shared with the codec's own steps.
#define BOWMEND_STRINGIFY2(x) #x
// The extra step expands the argument first; quoting it directly would give the macro's name, not
// its value.
#define BOWMEND_STRINGIFY(x) BOWMEND_STRINGIFY2(x)

namespace bowmend {

namespace {

constexpr std::uint32_t InitialisedMark = 0x4C4A4942;

bool Initialised(const TJpegProperties* props) {
    return props != nullptr && props->InitMark == InitialisedMark;
}

int ChannelsOf(TJpegColour colour) {
    switch (colour) {
        case TJpegColour::Grey:
            return 1;
        case TJpegColour::RGB:
        case TJpegColour::BGR:
            return 3;
        case TJpegColour::BGRA:
            return 4;
        default:
            // No memory layout has zero channels, so CheckMemoryLayout refuses these colours.
            return 0;
    }
}

bool IsReadMode(std::int32_t mode) {
    return mode == JpegReadParams || mode == JpegReadImage || mode == JpegReadHalf ||
           mode == JpegReadQuarter || mode == JpegReadEighth;
}

}  // namespace

TJpegStatus CheckMemoryLayout(const TJpegProperties& props) {
    const int channels = ChannelsOf(props.MemColour);
    // INT32_MIN has no positive counterpart, so MemoryRows could not negate it.
    if (props.MemWidth <= 0 || props.MemHeight == 0 || props.MemHeight == INT32_MIN ||
        props.MemPadBytes < 0 || channels == 0 || channels != props.MemChannels)
        return JpegBadArgument;
    return JpegOk;
}

TJpegStatus CheckMemoryImage(const TJpegProperties& props) {
    if (props.MemPixels == nullptr) return JpegBadArgument;
    return CheckMemoryLayout(props);
}

TMemoryRows MemoryRows(const TJpegProperties& props) {
    // Width 5 with 3 channels and 1 padding byte gives 16. Widened before multiplying, so that int
    // cannot overflow.
    const std::size_t stride =
        static_cast<std::size_t>(props.MemWidth) * static_cast<std::size_t>(props.MemChannels) +
        static_cast<std::size_t>(props.MemPadBytes);
    const bool bottomUp = props.MemHeight < 0;
    // Height -10 means 10 rows stored bottom up, image row 0 being the last in memory.
    return {props.MemPixels, stride, bottomUp ? -props.MemHeight : props.MemHeight, bottomUp};
}

TJpegStatus ijlInit(TJpegProperties* props) noexcept {
    if (props == nullptr) return JpegBadArgument;
    // Only the fields below are set; the rest stay as the caller left them.
    props->MemChannels = 3;
    props->MemColour = TJpegColour::BGR;
    props->FileChannels = 3;
    props->FileColour = TJpegColour::YCbCr;
    props->FileSubsampling = TJpegSubsampling::H2V2;
    props->Quality = 75;
    props->InitMark = InitialisedMark;
    return JpegOk;
}

TJpegStatus ijlFree(TJpegProperties* props) noexcept {
    if (!Initialised(props)) return JpegNotInitialised;
    // Later calls, a second ijlFree included, now return JpegNotInitialised.
    props->InitMark = 0;
    return JpegOk;
}

TJpegStatus ijlRead(TJpegProperties* props, std::int32_t mode) noexcept {
    if (!Initialised(props)) return JpegNotInitialised;
    // One source is enough; the decoder takes FileData when both are set. The pixel pointer is
    // checked later, as reading parameters needs none.
    if (!IsReadMode(mode) || (props->FileName == nullptr && props->FileData == nullptr))
        return JpegBadArgument;
    return DecodeJpeg(*props, mode);
}

TJpegStatus ijlWrite(TJpegProperties* props, std::int32_t mode) noexcept {
    if (!Initialised(props)) return JpegNotInitialised;
    if (mode != JpegWriteImage || props->FileName == nullptr) return JpegBadArgument;
    return EncodeJpeg(*props);
}

const TJpegLibVersion* ijlGetLibVersion() noexcept {
    static const TJpegLibVersion version{1, 60, "Bowmend JPEG layer",
#ifdef LIBJPEG_TURBO_VERSION
                                         "libjpeg-turbo " BOWMEND_STRINGIFY(LIBJPEG_TURBO_VERSION)
#else
                                         "libjpeg " BOWMEND_STRINGIFY(JPEG_LIB_VERSION)
#endif
    };
    return &version;
}

}  // namespace bowmend
