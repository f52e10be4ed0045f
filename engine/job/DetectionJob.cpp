/*
 * Finds the scan pattern in a picture and turns it into report text or into the class and phase a
 * correction starts from. Every entry point ends in detection over rows of pixels, and science
 * samples are first drawn into an 8-bit picture for it. DetectedGuess changes a guess only where
 * the options or the guess itself call for pixels, trying class and phase together before the
 * phase alone.
 */
#include "DetectionJob.h"

#include <cstdio>

#include "InputReading.h"
#include "engine/detect/GatheredRows.h"
#include "engine/samples/SampleDisplay.h"

namespace bowmend {

namespace {

// The picture the detection reads: the input's own, or its samples as they show.
const TExtBitmap& DetectionPicture(const TInputImage& input, TExtBitmap& shown) {
    // The reference returned points into input or into shown, so both must outlive its use. shown
    // is drawn only for samples and otherwise stays empty.
    if (!input.IsSamples()) return input.Image;
    TSampleDisplay(input.Samples).Draw(input.Samples, shown);
    return shown;
}

std::string Confidence(double confidence) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", confidence);
    return text;
}

// Returns an empty string on success and the reason otherwise. guess is touched only on success,
// so a failed search leaves the earlier phase and its source standing.
std::string FindPhase(const TScanRows& picture, std::optional<TResolution> resolution,
                      TScanGuess& guess) {
    // This test also guards the dereference of resolution below: a missing class has no scan
    // height and leaves here.
    if (!ScanHeight(resolution)) return "a class without scans has no phase to find";
    const TPhaseFinding found = DetectPhase(picture, *resolution);
    if (!found.Phase)
        return "no scan phase found (confidence " + Confidence(found.Confidence) + ")";
    guess.Phase = *found.Phase;
    guess.PhaseFrom = TSettingSource::Pixels;
    return {};
}

}  // namespace

TScanPattern DetectScanPattern(const TSampleImage& samples) {
    TExtBitmap shown;
    TSampleDisplay(samples).Draw(samples, shown);
    return DetectScanPattern(shown);
}

TScanPattern DetectScanPattern(const TInputImage& input) {
    TExtBitmap shown;
    return DetectScanPattern(DetectionPicture(input, shown));
}

std::string DetectionText(const TScanPattern& found) {
    if (!found.Class) return "none confidence " + Confidence(found.Confidence);
    return std::string(ResolutionName(*found.Class)) + " phase " + std::to_string(found.Phase) +
           " confidence " + Confidence(found.Confidence);
}

std::string DetectionLine(const TScanPattern& found) {
    const auto s = ScanHeight(found.Class);
    if (!s) return DetectionText(found);
    return DetectionText(found) + ", first whole scan at row " +
           std::to_string(FirstWholeScanRow(found.Phase, *s));
}

// Pictures the row readers take are judged from the rows the detection reads; the
// rest are read whole.
TDetectionResult RunDetectionJob(const std::string& path) {
    TDetectionResult result;
    try {
        // Planning sits inside the try as well, so a path that cannot be planned ends up in Error
        // like a failed read.
        TPlan plan = PlanInput(path);
        if (const auto reader = OpenPictureRows(plan)) {
            result.Found = DetectScanPattern(TGatheredRows(*reader));
            return result;
        }
        TInputImage input;
        ReadInput(plan, input);
        result.Found = DetectScanPattern(input);
    } catch (const Exception& e) {
        // Only this exception type carries a kind; for other standard exceptions ErrorKind keeps
        // its default, Internal.
        result.Error = e.what();
        result.ErrorKind = e.Kind();
    } catch (const std::exception& e) {
        result.Error = e.what();
    }
    return result;
}

TScanGuess DetectedGuess(const TInputImage& input, const TJobOptions& options, TScanGuess guess) {
    // Tested here as well as in the overload below, so that samples are not drawn when no pixels
    // are needed.
    if (!NeedsPixels(options, guess)) return guess;
    TExtBitmap shown;
    return DetectedGuess(TImageScanRows(DetectionPicture(input, shown)), options, guess);
}

TScanGuess DetectedGuess(const TScanRows& picture, const TJobOptions& options, TScanGuess guess) {
    if (!NeedsPixels(options, guess)) return guess;
    bool phaseFound = false;
    if (options.DetectClass || AutoAsksPixels(options, guess)) {
        const TScanPattern found = DetectScanPattern(picture);
        if (found.Class) {
            guess.Resolution = found.Class, guess.Phase = found.Phase, phaseFound = true;
            guess.ClassFrom = guess.PhaseFrom = TSettingSource::Pixels;
            guess.Confidence = found.Confidence;
        } else if (options.DetectClass) {
            // "auto" falls back to its default without a word; "detect" says so.
            guess.Unfound =
                "no scan pattern found (confidence " + Confidence(found.Confidence) + ")";
        }
    }
    // The full detection has already set a phase that belongs to its class, so a second search is
    // skipped.
    if (phaseFound) return guess;
    // A class named in the options outranks the guessed one, and the phase is searched for that
    // class's scan height.
    const auto resolution = options.Resolution ? options.Resolution : guess.Resolution;
    // FindPhase writes only Phase and PhaseFrom, so Unfound may be read before or after it runs. A
    // failure to find the class is kept and joined with the one for the phase.
    if (options.DetectPhase)
        guess.Unfound = JoinedWarnings(guess.Unfound, FindPhase(picture, resolution, guess));
    else if (PhaseAsksPixels(options, guess) && !FindPhase(picture, resolution, guess).empty())
        guess.PhaseFrom = TSettingSource::PixelsShowNone;  // as "auto" does, without a word
    return guess;
}

}  // namespace bowmend
