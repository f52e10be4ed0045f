#pragma once
// The scan-pattern detection for files, as every front end runs it: what a detection
// run reports, and what "detect" in place of a class or a phase makes of a correction.

#include <string>

#include "ImageFiles.h"
#include "Request.h"
#include "SettingsChoice.h"
#include "engine/detect/ScanDetection.h"

namespace bowmend {

// Science samples are judged as they show: the first band, or the first three,
// stretched to 8 bits.
TScanPattern DetectScanPattern(const TSampleImage& samples);
TScanPattern DetectScanPattern(const TInputImage& input);

// "1km phase 7 confidence 0.93" or "none confidence 0.12".
std::string DetectionText(const TScanPattern& found);
// The same with the row the first whole scan starts at, where there is one: "1km phase 7
// confidence 0.93, first whole scan at row 3".
std::string DetectionLine(const TScanPattern& found);

struct TDetectionResult {
    TScanPattern Found;
    std::string Error;  // the file could not be read
    TErrorKind ErrorKind = TErrorKind::Internal;
};
// Reads one file and looks for its scan pattern. Never raises for a fault of the file.
TDetectionResult RunDetectionJob(const std::string& path);

// The guess with what the detection asked for in options found in its place, and the
// phase where nothing names it. Where "detect" finds nothing the guess stands, and its
// Unfound says so; where the phase was asked without it, the default stands, and its
// source says the pixels showed none.
TScanGuess DetectedGuess(const TInputImage& input, const TJobOptions& options, TScanGuess guess);
TScanGuess DetectedGuess(const TScanRows& picture, const TJobOptions& options, TScanGuess guess);

}  // namespace bowmend
