// The extension module bowmend._bowmend. The package's __init__.py gives it the
// keyword-argument face; here the work is handed to the engine with the GIL released.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "ArrayImages.h"
#include "CorrectionJob.h"
#include "Exceptions.h"
#include "LibraryVersions.h"
#include "SampleCorrection.h"
#include "Version.h"

namespace bowmend::python {

namespace {

std::optional<TResolution> ClassNamed(const std::string& name) {
    if (const auto r = ResolutionNamed(name)) return r;
    throw py::value_error("unknown resolution \"" + name + "\" (use 250m, 500m, 1km, 2km or 4km)");
}

int CheckedPhase(int phase) {
    if (phase < MinPhase || phase > MaxPhase)
        throw py::value_error("phase must be from " + std::to_string(MinPhase) + " to " +
                              std::to_string(MaxPhase) + ", not " + std::to_string(phase));
    return phase;
}

TCorrectionHooks Hooks(int threads) {
    TCorrectionHooks hooks;
    hooks.IdlePriority = false;
    hooks.Threads = threads;
    return hooks;
}

py::array CorrectPicture(const py::array& array, const TCorrectionSettings& settings, int threads) {
    TExtBitmap source, result;
    ImageFromArray(array, source);
    const bool grey = source.PixelFormat() == TPixelFormat::pf8bit;
    {
        py::gil_scoped_release released;
        CorrectImage(source, result, settings, Hooks(threads));
    }
    return ArrayFromImage(std::move(result), grey);
}

// Fill and valid range hold for every band, as a file's attributes would say.
py::array CorrectSamples(const py::array& array, const TCorrectionSettings& settings,
                         const TSpecialValues& special, int threads) {
    TSampleImage source, result;
    SamplesFromArray(array, source);
    for (TBandInfo& band : source.BandInfo) band.Special = special;
    {
        py::gil_scoped_release released;
        RemoveBowTie(source, result, settings, Hooks(threads));
    }
    return ArrayFromSamples(std::move(result), array.ndim() == 2);
}

py::array Correct(const py::array& array, const std::string& resolution, int phase, bool geometry,
                  bool preview, bool nearest, std::optional<double> fill,
                  std::optional<std::pair<double, double>> validRange, int threads) {
    const TCorrectionSettings settings{.Resolution = ClassNamed(resolution),
                                       .Phase = CheckedPhase(phase),
                                       .CorrectGeometry = geometry,
                                       .Full = !preview,
                                       .Nearest = nearest};
    TSpecialValues special;
    special.Fill = fill;
    if (validRange) special.ValidMin = validRange->first, special.ValidMax = validRange->second;
    if (IsPictureArray(array) && !special.Any()) return CorrectPicture(array, settings, threads);
    return CorrectSamples(array, settings, special, threads);
}

std::string CorrectFile(const std::string& path, const std::string& output,
                        const std::string& resolution, std::optional<int> phase, bool geometry,
                        bool preview, bool nearest, int threads) {
    TJobOptions options;
    if (resolution != "auto") options.Resolution = ClassNamed(resolution);
    if (phase) options.Phase = CheckedPhase(*phase);
    options.Geometry = geometry;
    options.Preview = preview;
    options.Nearest = nearest;
    options.Output = output;
    TJobResult result;
    {
        py::gil_scoped_release released;
        TCorrectionHooks hooks;
        hooks.IdlePriority = false;
        hooks.Threads = threads;
        result = RunCorrectionJob(path, options, hooks);
    }
    if (!result.Written) throw Exception(path + ": " + result.Error);
    return result.OutputPath;
}

}  // namespace

PYBIND11_MODULE(_bowmend, m) {
    m.doc() = "The bow-tie correction engine of Bowmend.";
    m.attr("__version__") = FileVersion;
    m.attr("library_versions") = LibraryVersions();
    static py::exception<Exception> error(m, "Error", PyExc_RuntimeError);
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const Exception& e) {
            error(e.what());
        }
    });
    m.def("correct", &Correct, py::arg("image"), py::arg("resolution"), py::arg("phase"),
          py::arg("geometry"), py::arg("preview"), py::arg("nearest"), py::arg("fill"),
          py::arg("valid_range"), py::arg("threads"));
    m.def("correct_file", &CorrectFile, py::arg("path"), py::arg("output"), py::arg("resolution"),
          py::arg("phase"), py::arg("geometry"), py::arg("preview"), py::arg("nearest"),
          py::arg("threads"));
}

}  // namespace bowmend::python
