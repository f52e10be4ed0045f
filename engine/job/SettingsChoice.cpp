/*
 * Settles class and phase in steps. GuessScanPattern suggests them from the name and width,
 * NeedsPixels tells the caller whether a detection has to refine that guess, and ChooseSettings
 * lays the user's options over the result. Each value travels with its source, which later steps
 * rely on: a class still marked Default is what sends "auto" to the pixels.
 */
#include "SettingsChoice.h"

#include <cstdio>

#include "DatasetNames.h"
#include "FileRules.h"

namespace bowmend {

namespace {

// An image without a name is an array, which the module has always corrected as 1km
// where nothing else decided; files start from 250m, as the window does.
constexpr TResolution NamelessClass = TResolution::Class1km;

std::string ClassText(std::optional<TResolution> resolution) {
    return resolution ? std::string(ResolutionName(*resolution)) : "none";
}

// What a job tells the user when the detection found nothing, with the settings it
// chose instead.
std::string FallbackWarning(const std::string& unfound, const TCorrectionSettings& settings) {
    if (unfound.empty()) return {};
    return unfound + ", so corrected as without detection: " + ClassText(settings.Resolution) +
           " phase " + std::to_string(settings.Phase);
}

}  // namespace

TScanGuess GuessScanPattern(const std::string& path, int width, TGuessRule rule) {
    // A field name that Level1BClass knows settles class and phase at once, before width or rule
    // is looked at.
    if (const auto dataset = ParseDatasetName(path))
        if (const auto level1B = Level1BClass(dataset->Dataset))
            return {.Resolution = level1B,
                    .ClassFrom = TSettingSource::Level1BField,
                    .Phase = Level1BPhase,
                    .PhaseFrom = TSettingSource::Level1BField};
    const TClassGuess guess = rule == TGuessRule::Window ? GuessClassFromFile(path, width)
                                                         : GuessClassBroadly(path, width);
    // ClassFrom is left at Default here, so under the batch rule this fallback class can still
    // give way to the pixels.
    if (!guess.Resolution)
        return {.Resolution = path.empty() ? NamelessClass : TResolution::Class250m};
    return {.Resolution = guess.Resolution, .ClassFrom = guess.From};
}

bool AutoAsksPixels(const TJobOptions& options, const TScanGuess& guess) {
    return options.Guess == TGuessRule::Batch && !options.Resolution && !options.DetectClass &&
           guess.ClassFrom == TSettingSource::Default;
}

bool NeedsPixels(const TJobOptions& options, const TScanGuess& guess) {
    // DetectPhase alone is enough, even where the class was given.
    return options.DetectClass || options.DetectPhase || AutoAsksPixels(options, guess);
}

TChosenSettings ChooseSettings(const TJobOptions& options, const TScanGuess& guess) {
    TChosenSettings chosen;
    TCorrectionSettings& settings = chosen.Settings;
    settings.Resolution = options.Resolution ? options.Resolution : guess.Resolution;
    chosen.ClassFrom = options.Resolution ? TSettingSource::Given : guess.ClassFrom;
    // Presence decides, not the value, so a given phase of 0 still overrides the guess. Class and
    // phase are chosen separately: one may be given while the other is guessed.
    settings.Phase = options.Phase.value_or(guess.Phase);
    chosen.PhaseFrom = options.Phase ? TSettingSource::Given : guess.PhaseFrom;
    settings.CorrectGeometry = options.Geometry;
    settings.Full = !options.Preview;
    settings.Nearest = options.Nearest;
    chosen.Confidence = guess.Confidence;
    // Comes after class and phase are set, because the warning names both.
    chosen.Warning = FallbackWarning(guess.Unfound, settings);
    return chosen;
}

std::string ChoiceText(const TChosenSettings& chosen) {
    std::string text =
        ClassText(chosen.Settings.Resolution) + " (" + std::string(SourceName(chosen.ClassFrom));
    // Confidence is shown only for a class found in the pixels; a given class reads like "1km
    // (given) phase 0 (default)".
    if (chosen.ClassFrom == TSettingSource::Pixels) {
        char confidence[32];
        std::snprintf(confidence, sizeof confidence, ", confidence %.2f", chosen.Confidence);
        text += confidence;
    }
    return text + ") phase " + std::to_string(chosen.Settings.Phase) + " (" +
           std::string(SourceName(chosen.PhaseFrom)) + ")";
}

}  // namespace bowmend
