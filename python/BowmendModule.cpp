// The extension module bowmend._bowmend. The package's Python face checks the arguments
// and gives them keywords; here they become plans the engine runs.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "ArrayJobs.h"
#include "GeolocationJobs.h"
#include "engine/Jobs.h"
#include "platform/Exceptions.h"
#include "platform/Version.h"

namespace bowmend::python {

namespace {

// Python's own error classes stand beside bowmend.Error, so that callers catch either.
PyObject* ErrorClass(py::module_& m, const char* name, PyObject* error, PyObject* builtin) {
    const py::tuple bases = py::make_tuple(py::handle(error), py::handle(builtin));
    // PyErr_NewException needs a dotted name and takes the part before the dot as __module__, so
    // the class shows as bowmend.UsageError, not under _bowmend.
    PyObject* type =
        PyErr_NewException((std::string("bowmend.") + name).c_str(), bases.ptr(), nullptr);
    if (type == nullptr) throw py::error_already_set();
    // add_object takes a reference of its own for the module. The one PyErr_NewException gave
    // stays with the returned pointer, so TErrorClasses can hold it raw.
    m.add_object(name, py::handle(type));
    return type;
}

// Raw pointers that count no references: Error is borrowed from the static error object, and the
// others keep the reference ErrorClass left them.
struct TErrorClasses {
    PyObject* Error;
    PyObject* NoSuchFile;
    PyObject* Access;
    PyObject* Image;
    PyObject* Usage;

    // Kinds without a case here come out as the plain Error. An Unsupported file raises
    // ImageError, which callers can also catch as Error or ValueError.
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

// pybind11/stl.h converts the lists by copying: appending in Python to options.bands changes a
// temporary list, so a new list must be assigned whole.
void DefineOptions(py::module_& m) {
    py::class_<TArrayOptions>(m, "Options")
        .def(py::init<>())
        .def_readwrite("resolution", &TArrayOptions::Resolution)
        .def_readwrite("phase", &TArrayOptions::Phase)
        .def_readwrite("geometry", &TArrayOptions::Geometry)
        .def_readwrite("preview", &TArrayOptions::Preview)
        .def_readwrite("nearest", &TArrayOptions::Nearest)
        .def_readwrite("fill", &TArrayOptions::Fill)
        .def_readwrite("valid_range", &TArrayOptions::ValidRange)
        .def_readwrite("threads", &TArrayOptions::Threads)
        .def_readwrite("format", &TArrayOptions::Format)
        .def_readwrite("creation_options", &TArrayOptions::CreationOptions)
        .def_readwrite("bands", &TArrayOptions::Bands)
        .def_readwrite("output_dir", &TArrayOptions::OutputFolder);
}

}  // namespace

PYBIND11_MODULE(_bowmend, m) {
    m.doc() = "The bow-tie correction engine of Bowmend.";
    m.attr("__version__") = FileVersion;
    m.attr("library_versions") = LibraryVersions();
    static py::exception<Exception> error(m, "Error", PyExc_RuntimeError);
    // Static because the translator below is a plain function pointer that captures nothing, yet
    // needs the classes whenever a later call fails. error must exist first, being a base of the
    // others.
    static const TErrorClasses classes{
        error.ptr(), ErrorClass(m, "NoSuchFileError", error.ptr(), PyExc_FileNotFoundError),
        ErrorClass(m, "AccessError", error.ptr(), PyExc_PermissionError),
        ErrorClass(m, "ImageError", error.ptr(), PyExc_ValueError),
        ErrorClass(m, "UsageError", error.ptr(), PyExc_ValueError)};
    // What is no Exception leaves the lambda again, and pybind11 passes it to the translators
    // registered earlier; that is how a py::value_error still becomes a ValueError.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const Exception& e) {
            // The message may name a file whose name is no UTF-8.
            const py::str message = FileSystemText(e.what());
            PyErr_SetObject(classes.For(e.Kind()), message.ptr());
        }
    });
    m.attr("max_bands") = MaxBands;
    m.attr("sample_types") = py::tuple(py::cast(SampleTypeNames()));
    // The engine's own parsers, so that every front end takes the same words.
    m.def("check_class", [](const std::string& text) {
        // Only the parser's verdict counts: the options it fills are dropped, accepted text
        // returns None, and refused text raises what the parser throws.
        TJobOptions options;
        ParseClassText(text, options);
    });
    m.def("check_phase", [](const std::string& text) {
        TJobOptions options;
        ParsePhaseText(text, options);
    });
    // Registered before the functions that take it, so that their generated signatures show
    // Options instead of the C++ type.
    DefineOptions(m);
    m.def("correct", &Correct, py::arg("image"), py::arg("options"));
    m.def("detect", &Detect, py::arg("image"), py::arg("fill"), py::arg("valid_range"));
    m.def("correct_file", &CorrectFile, py::arg("path"), py::arg("output"), py::arg("options"));
    m.def("batch_conflicts", &BatchConflicts, py::arg("paths"), py::arg("options"));
    m.def("absolute_name", &AbsoluteName, py::arg("name"));
    m.def("plan_parts", &PlanParts, py::arg("width"), py::arg("height"), py::arg("rows"),
          py::arg("options"));
    m.def("correct_part", &CorrectPart, py::arg("image"), py::arg("top"), py::arg("height"),
          py::arg("first"), py::arg("last"), py::arg("options"));
    // The fills and ranges default to None here; the functions bound above have no defaults, so
    // Python must give them each argument.
    m.def("correct_geolocation", &CorrectGeolocationArrays, py::arg("latitude"),
          py::arg("longitude"), py::arg("options"), py::arg("latitude_fill") = py::none(),
          py::arg("latitude_valid_range") = py::none(), py::arg("longitude_fill") = py::none(),
          py::arg("longitude_valid_range") = py::none());
}

}  // namespace bowmend::python
