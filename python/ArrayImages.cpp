#include "ArrayImages.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bowmend::python {

namespace {

std::string ShapeText(const py::array& array) {
    std::string text = "(";
    for (py::ssize_t i = 0; i < array.ndim(); ++i)
        text += (i ? ", " : "") + std::to_string(array.shape(i));
    return text + (array.ndim() == 1 ? ",)" : ")");
}

bool IsGrey(const py::array& array) {
    if (array.ndim() == 2) return true;
    if (array.ndim() == 3 && array.shape(2) == 3) return false;
    throw py::value_error("image must have shape (rows, columns) or (rows, columns, 3), not " +
                          ShapeText(array));
}

void CheckDtype(const py::array& array) {
    if (!array.dtype().is(py::dtype::of<std::uint8_t>()))
        throw py::value_error("image must be uint8, not " + std::string(py::str(array.dtype())));
}

// The byte at (row, column, channel) of any strided array.
const std::uint8_t* At(const py::array& array, py::ssize_t y, py::ssize_t x, py::ssize_t c) {
    const auto* base = static_cast<const std::uint8_t*>(array.data());
    py::ssize_t offset = y * array.strides(0) + x * array.strides(1);
    if (array.ndim() == 3) offset += c * array.strides(2);
    return base + offset;
}

std::optional<TSampleType> SampleTypeOf(const py::dtype& dtype) {
    if (dtype.is(py::dtype::of<std::uint8_t>())) return TSampleType::UInt8;
    if (dtype.is(py::dtype::of<std::int8_t>())) return TSampleType::Int8;
    if (dtype.is(py::dtype::of<std::uint16_t>())) return TSampleType::UInt16;
    if (dtype.is(py::dtype::of<std::int16_t>())) return TSampleType::Int16;
    if (dtype.is(py::dtype::of<float>())) return TSampleType::Float32;
    return std::nullopt;
}

py::dtype DtypeOf(TSampleType type) {
    switch (type) {
        case TSampleType::UInt8:
            return py::dtype::of<std::uint8_t>();
        case TSampleType::Int8:
            return py::dtype::of<std::int8_t>();
        case TSampleType::UInt16:
            return py::dtype::of<std::uint16_t>();
        case TSampleType::Int16:
            return py::dtype::of<std::int16_t>();
        case TSampleType::Float32:
            return py::dtype::of<float>();
    }
    return py::dtype::of<std::uint8_t>();
}

}  // namespace

bool IsPictureArray(const py::array& array) {
    return array.dtype().is(py::dtype::of<std::uint8_t>()) &&
           (array.ndim() == 2 || (array.ndim() == 3 && array.shape(2) == 3));
}

void SamplesFromArray(const py::array& array, TSampleImage& samples) {
    const auto type = SampleTypeOf(array.dtype());
    if (!type)
        throw py::value_error("image must be uint8, int8, uint16, int16 or float32, not " +
                              std::string(py::str(array.dtype())));
    if (array.ndim() != 2 && array.ndim() != 3)
        throw py::value_error(
            "image must have shape (rows, columns) or (rows, columns, bands), not " +
            ShapeText(array));
    const auto rows = array.shape(0), columns = array.shape(1);
    const auto bands = array.ndim() == 3 ? array.shape(2) : 1;
    if (rows > INT32_MAX || columns > INT32_MAX || bands > MaxBands || bands < 1)
        throw py::value_error("image shape " + ShapeText(array) + " is not taken (1 to 64 bands)");
    samples.Allocate(static_cast<int>(columns), static_cast<int>(rows), static_cast<int>(bands),
                     *type);
    const auto size = static_cast<std::size_t>(SampleBytes(*type));
    const auto* base = static_cast<const std::uint8_t*>(array.data());
    for (py::ssize_t b = 0; b < bands; ++b)
        for (py::ssize_t y = 0; y < rows; ++y) {
            std::uint8_t* out = samples.Row(static_cast<int>(b), static_cast<int>(y));
            for (py::ssize_t x = 0; x < columns; ++x) {
                py::ssize_t offset = y * array.strides(0) + x * array.strides(1);
                if (array.ndim() == 3) offset += b * array.strides(2);
                std::memcpy(out + x * size, base + offset, size);
            }
        }
}

py::array ArrayFromSamples(TSampleImage&& samples, bool twoDimensional) {
    const auto rows = static_cast<py::ssize_t>(samples.Height());
    const auto columns = static_cast<py::ssize_t>(samples.Width());
    const auto size = static_cast<py::ssize_t>(SampleBytes(samples.Type()));
    const py::dtype dtype = DtypeOf(samples.Type());
    if (twoDimensional && samples.Bands() == 1) {
        auto* owned = new TSampleImage(std::move(samples));
        py::capsule keeper(owned, [](void* p) { delete static_cast<TSampleImage*>(p); });
        return py::array(dtype, {rows, columns}, {columns * size, size}, owned->Plane(0), keeper);
    }
    const auto bands = static_cast<py::ssize_t>(samples.Bands());
    py::array result(dtype, {rows, columns, bands});
    auto* out = static_cast<std::uint8_t*>(result.mutable_data());
    for (py::ssize_t y = 0; y < rows; ++y)
        for (py::ssize_t b = 0; b < bands; ++b) {
            const std::uint8_t* in = samples.Row(static_cast<int>(b), static_cast<int>(y));
            for (py::ssize_t x = 0; x < columns; ++x)
                std::memcpy(out + ((y * columns + x) * bands + b) * size, in + x * size,
                            static_cast<std::size_t>(size));
        }
    return result;
}

void ImageFromArray(const py::array& array, TExtBitmap& image) {
    CheckDtype(array);
    const bool grey = IsGrey(array);
    const auto rows = array.shape(0), columns = array.shape(1);
    if (rows > INT32_MAX || columns > INT32_MAX) throw py::value_error("image too large");
    image.SetPixelFormat(grey ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
    image.Allocate(static_cast<int>(columns), static_cast<int>(rows), image.PixelFormat());
    for (py::ssize_t y = 0; y < rows; ++y) {
        std::uint8_t* out = image.ScanLine(static_cast<int>(y));
        for (py::ssize_t x = 0; x < columns; ++x) {
            if (grey) {
                out[x] = *At(array, y, x, 0);
                continue;
            }
            for (int c = 0; c < 3; ++c) out[3 * x + c] = *At(array, y, x, 2 - c);
        }
    }
}

py::array ArrayFromImage(TExtBitmap&& image, bool grey) {
    auto* owned = new TExtBitmap(std::move(image));
    py::capsule keeper(owned, [](void* p) { delete static_cast<TExtBitmap*>(p); });
    const auto rows = static_cast<py::ssize_t>(owned->Height());
    const auto columns = static_cast<py::ssize_t>(owned->Width());
    const auto stride = static_cast<py::ssize_t>(owned->Stride());
    std::uint8_t* pixels = owned->Empty() ? nullptr : owned->ScanLine(0);
    // A grey result has equal channels: its blue bytes are the grey levels.
    using TShape = std::vector<py::ssize_t>;
    if (grey)
        return py::array_t<std::uint8_t>(TShape{rows, columns}, TShape{stride, 3}, pixels, keeper);
    // Red is the third byte of each pixel; the channel stride runs backwards to blue.
    return py::array_t<std::uint8_t>(TShape{rows, columns, 3}, TShape{stride, 3, -1},
                                     pixels ? pixels + 2 : nullptr, keeper);
}

}  // namespace bowmend::python
