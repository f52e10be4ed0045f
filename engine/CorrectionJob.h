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
    int Phase = DefaultPhase;
    bool Geometry = false;
    bool Preview = false;
    bool Nearest = false;  // copy the nearer source sample instead of blending
    std::string Output;    // empty: next to the input
};

// Sizes the result as the source (24-bit, black where no band reaches), refuses a
// result the memory cap does not allow before allocating it, and corrects.
void CorrectImage(const TExtBitmap& source, TExtBitmap& result, const TCorrectionSettings& settings,
                  const TCorrectionHooks& hooks);

// Where the result of the input at path goes: output, or next to it in its own kind.
std::string ResultPath(const std::string& inputPath, const std::string& output);

// Raises when writing to output would replace the input itself.
void CheckOutputIsNotInput(const std::string& inputPath, const std::string& outputPath);

struct TJobResult {
    bool Written = false;
    std::string OutputPath;
    std::string Error;  // why nothing was written
    std::optional<TResolution> Resolution;
};

// One file through the whole run. Never raises for a fault of the file or the disk.
TJobResult RunCorrectionJob(const std::string& path, const TJobOptions& options,
                            const TCorrectionHooks& hooks);

}  // namespace bowmend
