#pragma once
// The read, correct, write job that every front end runs: the window step by step,
// the command line and the scripting module file by file.

#include <optional>
#include <string>

#include "ImageFiles.h"
#include "engine/core/CorrectionSettings.h"
#include "engine/core/Resolution.h"
#include "engine/core/ResultSize.h"

namespace bowmend {

struct TJobOptions {
    std::optional<TResolution> Resolution;  // none: guessed from the file, from "250m"
    std::optional<int> Phase;               // none: the file's own, else DefaultPhase
    // Found in the pixels where they show it, else as without; the class found brings
    // its phase unless Phase is given.
    bool DetectClass = false;
    bool DetectPhase = false;
    bool Geometry = false;
    bool Preview = false;
    bool Nearest = false;  // copy the nearer source sample instead of blending
    std::string Output;    // empty: next to the input
};

// Sizes the result as the source (24-bit, black where no band reaches), refuses a
// result the memory cap does not allow before allocating it, and corrects.
void CorrectImage(const TExtBitmap& source, TExtBitmap& result, const TCorrectionSettings& settings,
                  const TCorrectionHooks& hooks);

// Corrects science samples and notes in the result how it was made, as every front end
// writes it.
void CorrectSampleImage(const TSampleImage& source, TSampleImage& result,
                        const TCorrectionSettings& settings, const TCorrectionHooks& hooks);

// The name of the result next to the input: ".bowfix" and the kind's extension in
// place of the input's extension; for a dataset inside a container, the container's
// name with the dataset's own name added.
std::string ResultFileName(const std::string& inputPath, TImageKind kind);
// Where the result of the input at path goes: output, or next to the input.
std::string ResultPath(const std::string& inputPath, const std::string& output);

// Raises when writing to output would replace the input itself.
void CheckOutputIsNotInput(const std::string& inputPath, const std::string& outputPath);

// The class and phase a file suggests where the user gave none: MODIS Level 1B fields
// by their names, other files by the name tags and widths of their pictures.
struct TScanGuess {
    std::optional<TResolution> Resolution;
    int Phase = DefaultPhase;
    std::string Unfound;  // what the detection looked for and did not find
};
TScanGuess GuessScanPattern(const TInputImage& input);
TScanGuess GuessScanPattern(const std::string& path, int width);

struct TJobResult {
    bool Written = false;
    std::string OutputPath;
    std::string Error;    // why nothing was written
    std::string Warning;  // written, but with something the user should know
    std::optional<TResolution> Resolution;
    int Phase = DefaultPhase;
};

// The settings of a job: the options, else the guess; the choice noted in job, and in
// job.Warning what the detection did not find.
TCorrectionSettings JobSettings(const TJobOptions& options, const TScanGuess& guess,
                                TJobResult& job);
// The settings of a job on the input read, with what the detection finds where the
// options ask for it.
TCorrectionSettings ChosenSettings(const TInputImage& input, const TJobOptions& options,
                                   TJobResult& job);
// Two warnings in one line; either may be empty.
std::string JoinedWarnings(const std::string& a, const std::string& b);
// What the job warns of when the file's data did not reach every row.
std::string MissingRowsWarning(int missing, int height);

// One file through the whole run. BMP and JPEG pictures stream through it row by row
// where their files allow (see StreamedJob.h), with the same result. Never raises for a
// fault of the file or the disk.
TJobResult RunCorrectionJob(const std::string& path, const TJobOptions& options,
                            const TCorrectionHooks& hooks);
// The same job over whole images, as the window runs it: what the streamed way falls
// back to, and what it is measured against.
TJobResult RunWholeCorrectionJob(const std::string& path, const TJobOptions& options,
                                 const TCorrectionHooks& hooks);

}  // namespace bowmend
