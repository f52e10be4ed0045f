#pragma once
// The module's work on arrays and files, each a plan run by the engine with the GIL
// released. Arguments arrive checked by the package's Python face; what only the engine
// can judge (class and phase names, the rows a part needs) it raises as usage errors.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ArrayImages.h"
#include "engine/Jobs.h"

namespace bowmend::python {

using TValidRange = std::optional<std::pair<double, double>>;

// The options of a correction as the module passes them on.
struct TArrayOptions {
    std::string Resolution = "auto";
    std::string Phase;  // empty: the default, or what a detected class brings
    bool Geometry = false, Preview = false, Nearest = false;
    std::optional<double> Fill;
    TValidRange ValidRange;
    int Threads = 0;
    // GDAL's conventions for a file's science result, as bowmend-cli's -of, -co and -b.
    std::string Format;  // empty: from the output's name
    std::vector<std::string> CreationOptions;
    std::vector<int> Bands;
    std::string OutputFolder;  // empty: results beside their inputs
};

// The engine's options of a job, from the module's.
TJobOptions JobOptions(const TArrayOptions& given);
TSpecialValues SpecialValues(std::optional<double> fill, TValidRange validRange);

// (corrected array, processing note as a dict of "BOWMEND_" names with the choice as
// BOWMEND_CHOSEN, what was left to the defaults that an array without attributes
// should hear of, or "").
py::tuple Correct(const py::array& array, const TArrayOptions& options);
// (resolution or None, phase or None, confidence).
py::tuple Detect(const py::array& array, std::optional<double> fill, TValidRange validRange);
// File names come as the file system's bytes (os.fsencode) and go back as os.fsdecode
// gives them, so a name that is no UTF-8 works too. (output's path, the choice as
// bowmend-cli prints it, the class, the phase).
py::tuple CorrectFile(const std::string& path, const std::string& output,
                      const TArrayOptions& options);
// Which files of a batch must not run because of their outputs (see PlanBatch), before
// any runs: the reason for each such file, none for the others, whose own failures,
// if any, their runs report. Raises the usage error of a request that no file can
// change (an output format or creation options a file cannot be written with), as
// the command line runs nothing then.
std::vector<std::optional<py::str>> BatchConflicts(const std::vector<std::string>& paths,
                                                   const TArrayOptions& options);

// Text that may hold file names, as os.fsdecode reads the bytes.
py::str FileSystemText(const std::string& text);
// The name of the input that a worker in another folder reads (AbsoluteInputName).
py::str AbsoluteName(const std::string& name);

// How an image of this size is corrected a part at a time: a dict of "resolution",
// "phase", "width" (of the result), "note" and "parts", a list of (first, last,
// source first, source last) result and source rows.
py::dict PlanParts(int width, int height, int rows, const TArrayOptions& options);
// Result rows first .. last - 1 of an image height rows tall from array, its rows
// from top on.
py::array CorrectPart(const py::array& array, int top, int height, int first, int last,
                      const TArrayOptions& options);

}  // namespace bowmend::python
