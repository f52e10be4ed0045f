#pragma once
// What a front end asks of a job on one input, and what it hears back: the settings
// chosen, where each came from, and a failure's kind beside its message.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ImageKind.h"
#include "engine/core/CorrectionSettings.h"
#include "engine/core/Resolution.h"
#include "platform/Exceptions.h"

namespace bowmend {

// The quality of JPEG results, unless the user picks another.
constexpr int JpegQuality = 88;

// How "auto" guesses the class: the window's rule from the name and the width only, or
// the batch rule, which also takes tags before any extension and every class's swath
// width, and then asks the pixels.
enum class TGuessRule { Window, Batch };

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
    // Where the result goes when Output is empty, by the name it has beside the input;
    // empty: beside it.
    std::string OutputFolder;
    int Quality = JpegQuality;
    TGuessRule Guess = TGuessRule::Batch;
    // GDAL's conventions for science results, as gdal_translate takes them: the format
    // (none: from the output's name, else the input's own), creation options as
    // KEY=VALUE (none: the defaults), and the bands corrected and written, from 1 in
    // the order given (none: all).
    std::optional<TImageKind> Format;
    std::vector<std::string> CreationOptions;
    std::vector<int> Bands;
};

// "250m" .. "4km" in any case, "auto" (guess it) or "detect" (find it in the pixels);
// a phase from MinPhase to MaxPhase or "detect". Raises Exception of kind Usage with a
// message naming what is taken.
void ParseClassText(std::string_view text, TJobOptions& options);
void ParsePhaseText(std::string_view text, TJobOptions& options);
// GDAL's format names, in any case: "GTiff", "PNG", "COG" for science results, "BMP" and
// "JPEG" for pictures; a creation option "KEY=VALUE", added to those given before; a
// band number from 1 to MaxBands, added likewise. Raise Exception of kind Usage.
void ParseFormatText(std::string_view text, TJobOptions& options);
void ParseCreationOption(std::string_view text, TJobOptions& options);
void ParseBandText(std::string_view text, TJobOptions& options);

// Where a setting came from.
enum class TSettingSource { Given, Name, Width, Level1BField, Pixels, Kept, Default };
// "given", "name", "width", "field", "pixels", "kept", "default".
std::string_view SourceName(TSettingSource source);

struct TChosenSettings {
    TCorrectionSettings Settings;
    TSettingSource ClassFrom = TSettingSource::Default;
    TSettingSource PhaseFrom = TSettingSource::Default;
    double Confidence = 0;  // of what the pixels showed, where they decided
    // What the detection looked for and did not find, and what was used instead.
    std::string Warning;
};

struct TJobResult {
    bool Written = false;
    std::string OutputPath;
    std::string Error;  // why nothing was written
    TErrorKind ErrorKind = TErrorKind::Internal;
    std::string Warning;  // written, but with something the user should know
    TChosenSettings Chosen;
};

// Two warnings in one line; either may be empty.
std::string JoinedWarnings(const std::string& a, const std::string& b);
// What the job warns of when a picture file was read all the same although its data did
// not reach every row ("the file ends early: ..."), or held damage the decoder read
// past (damage: its words; "the file is damaged: ..."); empty for a whole file.
std::string ReadingWarning(int missing, int height, const std::string& damage);
// What the job warns of when Geometry widened a result whose source was georeferenced
// by a transform, or by that many control points: the result carries neither.
std::string DroppedGeoreferenceWarning(bool transform, std::size_t controlPoints);

}  // namespace bowmend
