#pragma once
// The read, correct, write job that every front end runs: the window step by step,
// the command line and the scripting module file by file.

#include <optional>
#include <string>

#include "CorrectionRun.h"
#include "ImageFiles.h"
#include "Resolution.h"

namespace bowmend {

struct TJobOptions {
    std::optional<TResolution> Resolution;  // none: guessed from the file, from "250m"
    std::optional<int> Phase;               // none: the file's own, else DefaultPhase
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
};
TScanGuess GuessScanPattern(const TInputImage& input);

struct TJobResult {
    bool Written = false;
    std::string OutputPath;
    std::string Error;    // why nothing was written
    std::string Warning;  // written, but with something the user should know
    std::optional<TResolution> Resolution;
    int Phase = DefaultPhase;
};

// One file through the whole run. Never raises for a fault of the file or the disk.
TJobResult RunCorrectionJob(const std::string& path, const TJobOptions& options,
                            const TCorrectionHooks& hooks);

}  // namespace bowmend
