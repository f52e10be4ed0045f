// The extension module bowmend._bowmend. The package's __init__.py gives it the
// keyword-argument face; here the work is handed to the engine with the GIL released.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "ArrayImages.h"
#include "engine/Jobs.h"
#include "platform/Exceptions.h"
#include "platform/Version.h"

namespace bowmend::python {

namespace {

// "auto" and "detect" as the command line takes them; a phase of none is the file's own
// or the default, unless the class found brings one.
TJobOptions JobOptions(const std::string& resolution, const std::string& phase, bool geometry,
                       bool preview, bool nearest) {
    TJobOptions options;
    ParseClassText(resolution, options);
    if (!phase.empty()) ParsePhaseText(phase, options);
    options.Geometry = geometry;
    options.Preview = preview;
    options.Nearest = nearest;
    return options;
}

// Fill and valid range hold for every band, as a file's attributes would say.
TInputImage InputOfArray(const py::array& array, const TSpecialValues& special) {
    TInputImage input;
    if (IsPictureArray(array) && !special.Any()) {
        ImageFromArray(array, input.Image);
        input.Kind = TImageKind::Bmp;
        return input;
    }
    SamplesFromArray(array, input.Samples);
    for (TBandInfo& band : input.Samples.BandInfo) band.Special = special;
    input.Kind = TImageKind::GeoTIFF;
    return input;
}

TSpecialValues SpecialValues(std::optional<double> fill,
                             std::optional<std::pair<double, double>> validRange) {
    TSpecialValues special;
    special.Fill = fill;
    if (validRange) special.ValidMin = validRange->first, special.ValidMax = validRange->second;
    return special;
}

void Warn(const std::string& warning) {
    if (!warning.empty() && PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 2) != 0)
        throw py::error_already_set();
}

py::array Correct(const py::array& array, const std::string& resolution, const std::string& phase,
                  bool geometry, bool preview, bool nearest, std::optional<double> fill,
                  std::optional<std::pair<double, double>> validRange, int threads) {
    const TJobOptions options = JobOptions(resolution, phase, geometry, preview, nearest);
    const TInputImage input = InputOfArray(array, SpecialValues(fill, validRange));
    const TPlan plan = PlanImage("", input.Kind, options);
    TChosenSettings chosen;
    TCorrectedImage result;
    {
        py::gil_scoped_release released;
        chosen = ChooseSettingsFor(plan, input);
        CorrectInput(input, chosen.Settings, BatchHooks(threads), result);
    }
    Warn(chosen.Warning);
    if (input.IsSamples()) return ArrayFromSamples(std::move(result.Samples), array.ndim() == 2);
    return ArrayFromImage(std::move(result.Image),
                          input.Image.PixelFormat() == TPixelFormat::pf8bit);
}

py::tuple Detect(const py::array& array, std::optional<double> fill,
                 std::optional<std::pair<double, double>> validRange) {
    const TInputImage input = InputOfArray(array, SpecialValues(fill, validRange));
    TScanPattern found;
    {
        py::gil_scoped_release released;
        found = DetectScanPattern(input);
    }
    if (!found.Class) return py::make_tuple(py::none(), py::none(), found.Confidence);
    return py::make_tuple(std::string(ResolutionName(*found.Class)), found.Phase, found.Confidence);
}

std::string CorrectFile(const std::string& path, const std::string& output,
                        const std::string& resolution, const std::string& phase, bool geometry,
                        bool preview, bool nearest, int threads) {
    TJobOptions options = JobOptions(resolution, phase, geometry, preview, nearest);
    options.Output = output;
    TJobResult result;
    {
        py::gil_scoped_release released;
        result = RunCorrectionJob(path, options, BatchHooks(threads));
    }
    if (!result.Written) throw Exception(path + ": " + result.Error, result.ErrorKind);
    Warn(result.Warning);
    return result.OutputPath;
}

// Python's own error classes stand beside bowmend.Error, so that callers catch either.
PyObject* ErrorClass(py::module_& m, const char* name, PyObject* error, PyObject* builtin) {
    const py::tuple bases = py::make_tuple(py::handle(error), py::handle(builtin));
    PyObject* type =
        PyErr_NewException((std::string("bowmend.") + name).c_str(), bases.ptr(), nullptr);
    if (type == nullptr) throw py::error_already_set();
    m.add_object(name, py::handle(type));
    return type;
}

struct TErrorClasses {
    PyObject* Error;
    PyObject* NoSuchFile;
    PyObject* Access;
    PyObject* Image;
    PyObject* Usage;

    PyObject* For(TErrorKind kind) const {
        switch (kind) {
            case TErrorKind::NoSuchFile:
                return NoSuchFile;
            case TErrorKind::Permission:
                return Access;
            case TErrorKind::NotAnImage:
            case TErrorKind::Unsupported:
                return Image;
            case TErrorKind::Usage:
                return Usage;
            default:
                return Error;
        }
    }
};

}  // namespace

PYBIND11_MODULE(_bowmend, m) {
    m.doc() = "The bow-tie correction engine of Bowmend.";
    m.attr("__version__") = FileVersion;
    m.attr("library_versions") = LibraryVersions();
    static py::exception<Exception> error(m, "Error", PyExc_RuntimeError);
    static const TErrorClasses classes{
        error.ptr(), ErrorClass(m, "NoSuchFileError", error.ptr(), PyExc_FileNotFoundError),
        ErrorClass(m, "AccessError", error.ptr(), PyExc_PermissionError),
        ErrorClass(m, "ImageError", error.ptr(), PyExc_ValueError),
        ErrorClass(m, "UsageError", error.ptr(), PyExc_ValueError)};
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const Exception& e) {
            PyErr_SetString(classes.For(e.Kind()), e.what());
        }
    });
    m.def("correct", &Correct, py::arg("image"), py::arg("resolution"), py::arg("phase"),
          py::arg("geometry"), py::arg("preview"), py::arg("nearest"), py::arg("fill"),
          py::arg("valid_range"), py::arg("threads"));
    m.def("detect", &Detect, py::arg("image"), py::arg("fill"), py::arg("valid_range"));
    m.def("correct_file", &CorrectFile, py::arg("path"), py::arg("output"), py::arg("resolution"),
          py::arg("phase"), py::arg("geometry"), py::arg("preview"), py::arg("nearest"),
          py::arg("threads"));
}

}  // namespace bowmend::python
