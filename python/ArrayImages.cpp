/*
 * Moves pixels between numpy arrays and the engine's two image classes, TExtBitmap for pictures
 * and TSampleImage for typed samples. On the way in, dtype and shape are checked first, then the
 * image is allocated, and the strided bytes are copied with the GIL released. On the way out, an
 * image is moved to the heap and wrapped by an array whose capsule owns it, except that samples
 * which need interleaving are copied into a new array. Errors are raised, and Python objects
 * created, only while the GIL is held.
 */
#include "ArrayImages.h"

#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bowmend::python {

namespace {

// Writes the shape as Python prints a tuple, with the trailing comma for one dimension: (5,) but
// (4, 5).
std::string ShapeText(const py::array& array) {
    std::string text = "(";
    for (py::ssize_t i = 0; i < array.ndim(); ++i)
        text += (i ? ", " : "") + std::to_string(array.shape(i));
    return text + (array.ndim() == 1 ? ",)" : ")");
}

// Returns only for the two picture layouts and throws for the rest, (rows, columns, 4) included,
// so what follows need tell only grey from colour.
bool IsGrey(const py::array& array) {
    if (array.ndim() == 2) return true;
    if (array.ndim() == 3 && array.shape(2) == 3) return false;
    throw py::value_error("image must have shape (rows, columns) or (rows, columns, 3), not " +
                          ShapeText(array));
}

// Reads the first two dimensions, so the caller must have made sure that there are at least two.
// The upper limit keeps the later casts of rows and columns to int from losing bits.
void CheckSize(const py::array& array) {
    if (array.shape(0) == 0 || array.shape(1) == 0)
        throw py::value_error("image of shape " + ShapeText(array) +
                              " has no pixels: it needs a row and a column at least");
    if (array.shape(0) > INT32_MAX || array.shape(1) > INT32_MAX)
        throw py::value_error("image of shape " + ShapeText(array) + " is too large");
}

// Where an array's bytes lie, read while the GIL is held, so that the copies can go on
// without it: the caller's reference keeps the array alive.
struct TArrayBytes {
    const std::uint8_t* Data;
    py::ssize_t Row, Column, Band;  // strides; Band 0 for two dimensions

    explicit TArrayBytes(const py::array& array)
        : Data(static_cast<const std::uint8_t*>(array.data())),
          Row(array.strides(0)),
          Column(array.strides(1)),
          Band(array.ndim() == 3 ? array.strides(2) : 0) {}
    // The strides are in bytes and may be negative, as in a flipped view. A packed uint8 array of
    // shape (2, 3, 3) has strides 9, 3 and 1, so At(1, 2, 0) is Data + 15. With two dimensions
    // Band is 0 and c has no effect.
    const std::uint8_t* At(py::ssize_t y, py::ssize_t x, py::ssize_t c) const {
        return Data + y * Row + x * Column + c * Band;
    }
};

// numpy gives '|' where byte order has no meaning, as for single-byte types, so these count as
// native.
bool NativeOrder(const py::dtype& dtype) {
    const char order = dtype.byteorder();
    const char native = std::endian::native == std::endian::little ? '<' : '>';
    return order == '=' || order == '|' || order == native;
}

// Goes by kind and item size, not by the dtype's name. Bool, complex, 16-bit float and 64-bit
// integers match no case and give nullopt. A new sample type has to be added here, in DtypeOf and
// in SampleTypeNames alike.
std::optional<TSampleType> SampleTypeOf(const py::dtype& dtype) {
    if (!NativeOrder(dtype)) return std::nullopt;
    const auto size = dtype.itemsize();
    switch (dtype.kind()) {
        case 'u':
            if (size == 1) return TSampleType::UInt8;
            if (size == 2) return TSampleType::UInt16;
            if (size == 4) return TSampleType::UInt32;
            break;
        case 'i':
            if (size == 1) return TSampleType::Int8;
            if (size == 2) return TSampleType::Int16;
            if (size == 4) return TSampleType::Int32;
            break;
        case 'f':
            if (size == 4) return TSampleType::Float32;
            if (size == 8) return TSampleType::Float64;
            break;
    }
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
        case TSampleType::UInt32:
            return py::dtype::of<std::uint32_t>();
        case TSampleType::Int32:
            return py::dtype::of<std::int32_t>();
        case TSampleType::Float32:
            return py::dtype::of<float>();
        case TSampleType::Float64:
            return py::dtype::of<double>();
    }
    return py::dtype::of<std::uint8_t>();
}

// One row of one band from any strided array; whole rows at once where the band's
// samples lie side by side, as in a band-first array.
template <std::size_t Size>
void CopyRow(const std::uint8_t* in, py::ssize_t step, std::uint8_t* out, py::ssize_t count) {
    if (step == static_cast<py::ssize_t>(Size)) {
        std::memcpy(out, in, Size * static_cast<std::size_t>(count));
        return;
    }
    // Copies byte by byte in effect, so the source samples need not be aligned. For interleaved
    // uint16 with three bands the step is 6: samples at 0, 6 and 12 go to 0, 2 and 4.
    for (py::ssize_t x = 0; x < count; ++x) std::memcpy(out + x * Size, in + x * step, Size);
}

// Goes band by band because the samples are kept as one plane per band. The column stride is the
// distance between neighbours of the same band, whatever the array's layout.
template <std::size_t Size>
void CopyPlanes(const TArrayBytes& array, TSampleImage& samples) {
    for (int b = 0; b < samples.Bands(); ++b)
        for (int y = 0; y < samples.Height(); ++y)
            CopyRow<Size>(array.At(y, 0, b), array.Column, samples.Row(b, y), samples.Width());
}

// Every band's row y into one interleaved row of the result.
template <std::size_t Size>
void Interleave(const TSampleImage& samples, int y, std::uint8_t* out) {
    const std::size_t bands = static_cast<std::size_t>(samples.Bands());
    for (std::size_t b = 0; b < bands; ++b) {
        const std::uint8_t* in = samples.Row(static_cast<int>(b), y);
        // Leaves room for the other bands between two samples of this one: with 3 bands of 2
        // bytes, sample 2 of band 1 goes to (2 * 3 + 1) * 2 = byte 14.
        for (std::size_t x = 0; x < static_cast<std::size_t>(samples.Width()); ++x)
            std::memcpy(out + (x * bands + b) * Size, in + x * Size, Size);
    }
}

// Turns the sample size known at run time into a compile-time constant, so that the work can use
// it as a template argument and copy with a fixed size. Any size other than 1, 2 or 4 is taken as
// 8.
template <class Work>
void WithSampleSize(TSampleType type, Work&& work) {
    switch (SampleBytes(type)) {
        case 1:
            return work(std::integral_constant<std::size_t, 1>{});
        case 2:
            return work(std::integral_constant<std::size_t, 2>{});
        case 4:
            return work(std::integral_constant<std::size_t, 4>{});
        default:
            return work(std::integral_constant<std::size_t, 8>{});
    }
}

}  // namespace

std::vector<std::string> SampleTypeNames() {
    std::vector<std::string> names;
    for (TSampleType type :
         {TSampleType::UInt8, TSampleType::Int8, TSampleType::UInt16, TSampleType::Int16,
          TSampleType::UInt32, TSampleType::Int32, TSampleType::Float32, TSampleType::Float64})
        names.emplace_back(SampleTypeName(type));
    return names;
}

// Answers without throwing, since callers use it to choose a path. It does not look at the number
// of rows or columns, so an array without pixels can still be a picture here.
bool IsPictureArray(const py::array& array) {
    return SampleTypeOf(array.dtype()) == TSampleType::UInt8 &&
           (array.ndim() == 2 || (array.ndim() == 3 && array.shape(2) == 3));
}

void SamplesFromArray(const py::array& array, TSampleImage& samples) {
    const auto type = SampleTypeOf(array.dtype());
    if (!type)
        throw py::type_error(
            "image dtype must be uint8, int8, uint16, int16, uint32, int32, float32 or float64 "
            "in native byte order, not " +
            std::string(py::str(array.dtype())));
    // Has to come before CheckSize, which reads two dimensions without asking whether they exist.
    if (array.ndim() != 2 && array.ndim() != 3)
        throw py::value_error(
            "image must have shape (rows, columns) or (rows, columns, bands), not " +
            ShapeText(array));
    CheckSize(array);
    const auto bands = array.ndim() == 3 ? array.shape(2) : 1;
    // CheckSize looks at rows and columns only, so an array of shape (5, 5, 0) is stopped here.
    if (bands > MaxBands || bands < 1)
        throw py::value_error("image shape " + ShapeText(array) + " is not taken (1 to 64 bands)");
    samples.Allocate(static_cast<int>(array.shape(1)), static_cast<int>(array.shape(0)),
                     static_cast<int>(bands), *type);
    const TArrayBytes bytes(array);
    // No Python object may be touched from here on. The lock is taken back when this goes out of
    // scope, also when an exception leaves the function.
    py::gil_scoped_release released;
    WithSampleSize(*type, [&](auto size) { CopyPlanes<size()>(bytes, samples); });
}

py::array ArrayFromSamples(TSampleImage&& samples, bool twoDimensional) {
    const auto rows = static_cast<py::ssize_t>(samples.Height());
    const auto columns = static_cast<py::ssize_t>(samples.Width());
    const auto size = static_cast<py::ssize_t>(SampleBytes(samples.Type()));
    const py::dtype dtype = DtypeOf(samples.Type());
    // A single plane already has the layout of a two-dimensional array, so it can be shared
    // instead of copied.
    if (twoDimensional && samples.Bands() == 1) {
        // Must live on the heap to outlast this call. The capsule, as the array's base, deletes it
        // once no array refers to it.
        auto* owned = new TSampleImage(std::move(samples));
        py::capsule keeper(owned, [](void* p) { delete static_cast<TSampleImage*>(p); });
        return py::array(dtype, {rows, columns}, {columns * size, size}, owned->Plane(0), keeper);
    }
    const auto bands = static_cast<py::ssize_t>(samples.Bands());
    // The engine keeps the bands in separate planes where the array wants them side by side, so
    // this case needs a copy.
    py::array result(dtype, {rows, columns, bands});
    auto* out = static_cast<std::uint8_t*>(result.mutable_data());
    // Declared after result and so destroyed before it: should the copy throw, the lock is back
    // before result's reference is dropped.
    py::gil_scoped_release released;
    WithSampleSize(samples.Type(), [&](auto sampleSize) {
        for (py::ssize_t y = 0; y < rows; ++y)
            Interleave<sampleSize()>(samples, static_cast<int>(y),
                                     out + y * columns * bands * size);
    });
    return result;
}

void ImageFromArray(const py::array& array, TExtBitmap& image) {
    if (SampleTypeOf(array.dtype()) != TSampleType::UInt8)
        throw py::type_error("a picture must be uint8, not " + std::string(py::str(array.dtype())));
    // Checks the number of dimensions as well, which CheckSize on the next line relies on.
    const bool grey = IsGrey(array);
    CheckSize(array);
    const auto rows = array.shape(0), columns = array.shape(1);
    image.SetPixelFormat(grey ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
    image.Allocate(static_cast<int>(columns), static_cast<int>(rows), image.PixelFormat());
    const TArrayBytes bytes(array);
    py::gil_scoped_release released;
    for (py::ssize_t y = 0; y < rows; ++y) {
        std::uint8_t* out = image.ScanLine(static_cast<int>(y));
        for (py::ssize_t x = 0; x < columns; ++x) {
            if (grey) {
                out[x] = *bytes.At(y, x, 0);
                continue;
            }
            // Here c is the channel in the image, blue first, and 2 - c the one in the array, red
            // first: red 10, green 20, blue 30 is stored as 30, 20, 10.
            for (int c = 0; c < 3; ++c) out[3 * x + c] = *bytes.At(y, x, 2 - c);
        }
    }
}

py::array ArrayFromImage(TExtBitmap&& image, bool grey) {
    auto* owned = new TExtBitmap(std::move(image));
    py::capsule keeper(owned, [](void* p) { delete static_cast<TExtBitmap*>(p); });
    const auto rows = static_cast<py::ssize_t>(owned->Height());
    const auto columns = static_cast<py::ssize_t>(owned->Width());
    const auto stride = static_cast<py::ssize_t>(owned->Stride());
    // An empty image has no first row to ask for.
    std::uint8_t* pixels = owned->Empty() ? nullptr : owned->ScanLine(0);
    // A grey result has equal channels: its blue bytes are the grey levels.
    using TShape = std::vector<py::ssize_t>;
    // Takes one byte of every three: the level at row 1, column 2 lies at stride + 6.
    if (grey)
        return py::array_t<std::uint8_t>(TShape{rows, columns}, TShape{stride, 3}, pixels, keeper);
    // Red is the third byte of each pixel; the channel stride runs backwards to blue.
    return py::array_t<std::uint8_t>(TShape{rows, columns, 3}, TShape{stride, 3, -1},
                                     pixels ? pixels + 2 : nullptr, keeper);
}

}  // namespace bowmend::python
