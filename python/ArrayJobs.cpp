/*
 * Carries out the Python module's calls on arrays and files by turning their options into the
 * engine's job options, choosing settings and running the correction. For an array, the pixels are
 * first copied into a TInputImage, as a picture or as samples, then a plan and the chosen settings
 * lead to a result that is handed back as an array. The long engine calls run with the GIL
 * released on C++ objects, and Python objects are built once it is held again. Large images can go
 * in pieces: PlanParts lists the row ranges, and CorrectPart corrects one of them.
 */
#include "ArrayJobs.h"

#include <pybind11/stl.h>

#include <climits>

#include "engine/Jobs.h"

namespace bowmend::python {

namespace {

// Fill and valid range hold for every band, as a file's attributes would say.
TInputImage InputOfArray(const py::array& array, const TSpecialValues& special) {
    TInputImage input;
    // The bitmap path has no place for a fill value or a valid range. A uint8 picture given with
    // either is therefore taken as samples, and one of shape (rows, columns, 3) becomes three
    // bands. The Kind set here goes on to PlanImage.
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

// The array is asked only for its number of dimensions, so that (rows, columns, 1) comes back with
// three. Whether a picture was grey is read from the input's pixel format, since the corrected
// image is 24-bit either way.
py::array ArrayOf(const TInputImage& input, TCorrectedImage&& result, const py::array& array) {
    if (result.IsSamples) return ArrayFromSamples(std::move(result.Samples), array.ndim() == 2);
    return ArrayFromImage(std::move(result.Image),
                          input.Image.PixelFormat() == TPixelFormat::pf8bit);
}

// The processing note, and the choice as correct_file's chosen says it.
py::dict NoteOf(const TChosenSettings& chosen) {
    py::dict note;
    for (const TMetadataItem& item : ProcessingNote(chosen.Settings))
        note[py::str("BOWMEND_" + item.Key)] = item.Value;
    note["BOWMEND_CHOSEN"] = ChoiceText(chosen);
    return note;
}

// What an array without attributes has no place to record: a class or a phase that
// matters which neither the options, the width nor the pixels decided. Empty where
// they did, or where the detection asked for has said so already.
std::string UndecidedChoice(const TChosenSettings& chosen) {
    const bool phaseMatters = ScanHeight(chosen.Settings.Resolution).has_value();
    const bool phaseDecided =
        chosen.PhaseFrom == TSettingSource::Given || chosen.PhaseFrom == TSettingSource::Pixels;
    // With the class given and the phase left to its default, the text is empty if ScanHeight has
    // no value for the resolution, for then the phase does not matter; if it has one, the sentence
    // below is returned. A class left to its default gets the sentence even when the phase was
    // given.
    if (!chosen.Warning.empty() ||
        (chosen.ClassFrom != TSettingSource::Default && (phaseDecided || !phaseMatters)))
        return {};
    return "the pixels show no scan pattern, so corrected as " + ChoiceText(chosen) +
           " (give resolution and phase to choose)";
}

// Said where the package's public function was called, the frame above the one that
// calls the module.
void Warn(const std::string& warning) {
    // A non-zero result means that the caller's warning filters turned the warning into an error.
    // The Python exception is then already set and has to be thrown on. Needs the GIL.
    if (!warning.empty() && PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 2) != 0)
        throw py::error_already_set();
}

}  // namespace

// "auto" and "detect" as the command line takes them; a phase of none is the file's own
// or the default, unless the class found brings one.
TJobOptions JobOptions(const TArrayOptions& given) {
    TJobOptions options;
    ParseClassText(given.Resolution, options);
    // An empty phase or format is not parsed, which leaves what the options hold by then.
    if (!given.Phase.empty()) ParsePhaseText(given.Phase, options);
    options.Geometry = given.Geometry;
    options.Preview = given.Preview;
    options.Nearest = given.Nearest;
    if (!given.Format.empty()) ParseFormatText(given.Format, options);
    for (const std::string& option : given.CreationOptions) ParseCreationOption(option, options);
    // Goes through text so that a band number meets the same checks in ParseBandText as one that
    // was typed.
    for (const int band : given.Bands) ParseBandText(std::to_string(band), options);
    options.OutputFolder = given.OutputFolder;
    return options;
}

TSpecialValues SpecialValues(std::optional<double> fill, TValidRange validRange) {
    TSpecialValues special;
    special.Fill = fill;
    // The two limits come as a pair, so either both are set or neither is.
    if (validRange) special.ValidMin = validRange->first, special.ValidMax = validRange->second;
    return special;
}

// A picture whose result would pass the cap is refused before the array is copied: the
// class and Geometry say the result's size, where the pixels need not say the class.
void CheckPictureResult(const py::array& array, const TJobOptions& job,
                        const TSpecialValues& special) {
    // Returning here does not accept the array. It means that the result's size cannot be told yet
    // or that the array is not handled as a picture.
    if (job.DetectClass || !IsPictureArray(array) || special.Any()) return;
    const auto height = array.shape(0), width = array.shape(1);
    // Left for ImageFromArray to refuse, with a message that names the shape.
    if (height < 1 || width < 1 || height > INT_MAX || width > INT_MAX) return;
    // Geometry widens by the class, which the pixels may yet say.
    if (job.Geometry && AutoAsksPixels(job, GuessScanPattern("", static_cast<int>(width)))) return;
    // A copy, because the real run still needs DetectPhase as the caller set it.
    TJobOptions sized = job;
    sized.DetectPhase = false;  // the phase does not change the result's size
    const TPlan plan = PlanImage("", TImageKind::Bmp, sized);
    CheckResultSizes(ChooseSettingsForWidth(plan, static_cast<int>(width)).Settings,
                     static_cast<int>(width), static_cast<int>(height));
}

py::tuple Correct(const py::array& array, const TArrayOptions& options) {
    const TJobOptions job = JobOptions(options);
    const TSpecialValues special = SpecialValues(options.Fill, options.ValidRange);
    CheckPictureResult(array, job, special);
    // Copies the pixels while the GIL is held, so the engine calls below do not read the array's
    // memory.
    const TInputImage input = InputOfArray(array, special);
    const TPlan plan = PlanImage("", input.Kind, job);
    // Declared outside the block below, so that both outlive it and are turned into Python objects
    // with the GIL held.
    TChosenSettings chosen;
    TCorrectedImage result;
    {
        py::gil_scoped_release released;
        chosen = ChooseSettingsFor(plan, input);
        CorrectInput(input, chosen.Settings, BatchHooks(options.Threads), result);
    }
    // Comes before the arrays are built: if the warning is raised as an error, the call ends here
    // without a result.
    Warn(chosen.Warning);
    return py::make_tuple(ArrayOf(input, std::move(result), array), NoteOf(chosen),
                          UndecidedChoice(chosen));
}

py::tuple Detect(const py::array& array, std::optional<double> fill, TValidRange validRange) {
    const TInputImage input = InputOfArray(array, SpecialValues(fill, validRange));
    TScanPattern found;
    {
        py::gil_scoped_release released;
        found = DetectScanPattern(input);
    }
    // Without a class the phase is withheld too, but the confidence is reported in both cases.
    if (!found.Class) return py::make_tuple(py::none(), py::none(), found.Confidence);
    return py::make_tuple(std::string(ResolutionName(*found.Class)), found.Phase, found.Confidence);
}

// Decodes by Python's own rules for file names rather than as strict UTF-8. On POSIX, bytes that
// do not decode become surrogate escapes, so the name can still be used to open the file.
py::str FileSystemText(const std::string& text) {
    PyObject* decoded =
        PyUnicode_DecodeFSDefaultAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
    if (decoded == nullptr) throw py::error_already_set();
    // The decoder returns a new reference, which is taken over here; borrowing it would leak the
    // string.
    return py::reinterpret_steal<py::str>(decoded);
}

py::tuple CorrectFile(const std::string& path, const std::string& output,
                      const TArrayOptions& options) {
    TJobOptions job = JobOptions(options);
    job.Output = output;
    TJobResult result;
    {
        py::gil_scoped_release released;
        result = RunCorrectionJob(path, job, BatchHooks(options.Threads));
    }
    // The job reports failure in its result. It becomes an exception only here, with the GIL held,
    // and keeps its error kind.
    if (!result.Written) throw Exception(path + ": " + result.Error, result.ErrorKind);
    Warn(result.Warning);
    const TCorrectionSettings& used = result.Chosen.Settings;
    const py::object resolution =
        used.Resolution ? py::object(py::str(std::string(ResolutionName(*used.Resolution))))
                        : py::object(py::none());
    return py::make_tuple(FileSystemText(result.OutputPath), ChoiceText(result.Chosen), resolution,
                          used.Phase);
}

// Gives one answer per path, in order: the conflict's text, or None. A usage error in any entry
// ends the whole call instead.
std::vector<std::optional<py::str>> BatchConflicts(const std::vector<std::string>& paths,
                                                   const TArrayOptions& options) {
    const TJobOptions job = JobOptions(options);
    std::vector<TBatchEntry> entries;
    {
        py::gil_scoped_release released;
        entries = PlanBatch(paths, job, 0);
    }
    std::vector<std::optional<py::str>> conflicts;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entry and path are matched by index, so this relies on PlanBatch keeping the order of
        // the paths.
        const TBatchEntry& entry = entries[i];
        if (entry.ErrorKind == TErrorKind::Usage)
            throw Exception(paths[i] + ": " + entry.Error, TErrorKind::Usage);
        // An entry that failed for another reason, without being a conflict, also gives None.
        conflicts.push_back(entry.Conflict ? std::optional(FileSystemText(entry.Error))
                                           : std::nullopt);
    }
    return conflicts;
}

py::str AbsoluteName(const std::string& name) { return FileSystemText(AbsoluteInputName(name)); }

// Needs no pixels: the settings come from the options and the width alone. Each part pairs a range
// of result rows with the source rows needed to make it, which tells the caller what to read
// before calling CorrectPart.
py::dict PlanParts(int width, int height, int rows, const TArrayOptions& options) {
    const TPlan plan = PlanImage("", TImageKind::GeoTIFF, JobOptions(options));
    const TChosenSettings chosen = ChooseSettingsForWidth(plan, width);
    const TCorrectionSettings& settings = chosen.Settings;
    py::list parts;
    for (const TRowRange range : ResultRanges(settings, height, rows)) {
        const TRowRange source = SourceRowsFor(settings, width, height, range);
        parts.append(py::make_tuple(range.First, range.Last, source.First, source.Last));
    }
    py::dict answer;
    answer["resolution"] =
        settings.Resolution ? py::object(py::str(std::string(ResolutionName(*settings.Resolution))))
                            : py::object(py::none());
    answer["phase"] = settings.Phase;
    answer["width"] = ResultWidth(width, settings);
    answer["note"] = NoteOf(chosen);
    answer["parts"] = parts;
    return answer;
}

// The array is a slice of a taller image: top and height place it there, and first and last name
// the result rows wanted.
py::array CorrectPart(const py::array& array, int top, int height, int first, int last,
                      const TArrayOptions& options) {
    const TJobOptions job = JobOptions(options);
    const TInputImage input = InputOfArray(array, SpecialValues(options.Fill, options.ValidRange));
    const TPlan plan = PlanImage("", input.Kind, job);
    TCorrectedImage result;
    {
        py::gil_scoped_release released;
        // Chosen by the width and not by this slice's pixels, which could otherwise lead to
        // different settings for two parts of one image.
        const TCorrectionSettings settings = ChooseSettingsForWidth(plan, input.Width()).Settings;
        CorrectInputPart(input, {top, height}, {first, last}, settings, BatchHooks(options.Threads),
                         result);
    }
    return ArrayOf(input, std::move(result), array);
}

}  // namespace bowmend::python
