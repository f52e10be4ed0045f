#pragma once
// Which class and phase a run uses, and where each came from: what the user gave, else
// what the input suggests (a Level 1B field's name, a picture's name tags and width,
// the pixels where asked), else the defaults.

#include <optional>
#include <string>

#include "Request.h"

namespace bowmend {

// What an input suggests where the user gave nothing.
struct TScanGuess {
    std::optional<TResolution> Resolution;
    TSettingSource ClassFrom = TSettingSource::Default;
    int Phase = DefaultPhase;
    TSettingSource PhaseFrom = TSettingSource::Default;
    double Confidence = 0;  // of the pixels' answer, where they gave one
    std::string Unfound;    // what the detection looked for and did not find
};

// MODIS Level 1B fields by their names; other inputs by the name tags and widths of
// pictures under the rule given, else 250m, or 1km for an image without a name.
TScanGuess GuessScanPattern(const std::string& path, int width,
                            TGuessRule rule = TGuessRule::Batch);

// Whether "auto" asks the pixels: under the batch rule, where neither the name nor the
// width said anything.
bool AutoAsksPixels(const TJobOptions& options, const TScanGuess& guess);
// Whether the settings of a run need the pixels: "detect" given, or AutoAsksPixels.
bool NeedsPixels(const TJobOptions& options, const TScanGuess& guess);

// The options where they say, else the guess, with the warning of what the detection
// did not find.
TChosenSettings ChooseSettings(const TJobOptions& options, const TScanGuess& guess);

// "1km (pixels, confidence 0.98) phase 0 (pixels)": the choice as users read it.
std::string ChoiceText(const TChosenSettings& chosen);

}  // namespace bowmend
