// What the status line and the captions say of the model's state, and the values under
// a point of either picture.

#include <charconv>
#include <cmath>
#include <string>

#include "WindowModel.h"
#include "platform/PathRules.h"

namespace bowmend {

namespace {

// Turns the model's state into text: the status line, the window captions and the values under the
// pointer. Status and Captions store nothing and work their answer out afresh at each call, which
// StateChanged makes after a change; both ask ResultIsStale whether the result still matches the
// controls. PointerText takes one of two paths, reading samples for science files and pixels for
// other pictures, and builds each half of its answer separately.
std::string SizeText(const TExtBitmap& image) {
    return std::to_string(image.Width()) + " x " + std::to_string(image.Height());
}

bool Contains(const TExtBitmap& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.Width() && y < image.Height();
}

// Grey pictures by their one value, every other by red, green and blue.
std::string ValueText(const TExtBitmap& image, int x, int y) {
    if (!Contains(image, x, y)) return "none";
    // A byte is shown as it is only when the palette leaves it grey; an 8-bit picture with a
    // coloured palette falls through to three numbers.
    if (image.PixelFormat() == TPixelFormat::pf8bit &&
        (image.Palette().empty() || IsGreyRamp(image.Palette())))
        return std::to_string(image.ScanLine(y)[x]);
    const TColor c = image.Pixel(x, y);
    return std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
           std::to_string(GetBValue(c));
}

// Images of more bands list the shown ones only, each after its number.
constexpr int MaxListedBands = 4;

std::string BandsText(const TSampleImage& image) {
    return ", " + std::to_string(image.Bands()) + (image.Bands() == 1 ? " band" : " bands") +
           " of " + std::string(SampleTypeName(image.Type()));
}

// Floats as short as they can be written and still read back the same.
std::string NumberText(const TSampleImage& image, double v) {
    // NaN is caught first because converting it to an integer is undefined.
    if (std::isnan(v)) return "NaN";
    if (!IsFloatSample(image.Type())) return std::to_string(static_cast<long long>(v));
    char text[32];
    // A Float32 sample is narrowed back before printing: 0.1 stored as a float prints as 0.1,
    // while its widened double would print as 0.10000000149011612.
    const auto end = image.Type() == TSampleType::Float32
                         ? std::to_chars(text, text + sizeof text, static_cast<float>(v)).ptr
                         : std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

std::string SampleText(const TSampleImage& image, int band, int x, int y) {
    const double v = image.Sample(band, x, y);
    const TSpecialValues& special = SpecialOf(image, band);
    std::string text = NumberText(image, v);
    // Fill is tested before the other special values, so a value that is both is marked as fill.
    // NaN equals nothing and gets neither mark.
    if (special.Fill && v == *special.Fill)
        text += " (fill)";
    else if (!std::isnan(v) && special.IsSpecial(v))
        text += " (invalid)";
    return text;
}

std::string SamplesText(const TSampleImage& image, int x, int y, const std::vector<int>& shown) {
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return "none";
    std::string values;
    const auto append = [&](const std::string& value) {
        values += (values.empty() ? "" : ", ") + value;
    };
    if (image.Bands() <= MaxListedBands) {
        for (int b = 0; b < image.Bands(); ++b) append(SampleText(image, b, x, y));
    } else {
        // Band indices count from 0 but are printed from 1, so index 6 appears as b7.
        for (const int b : shown)
            append("b" + std::to_string(b + 1) + " " + SampleText(image, b, x, y));
    }
    return values;
}

}  // namespace

std::string ShownFileName(const std::string& path) {
    const auto dataset = ParseDatasetName(path);
    return dataset ? ExtractFileName(dataset->Container) + ":" + dataset->Dataset
                   : ExtractFileName(path);
}

TWindowStatus TWindowModel::Status() const {
    TWindowStatus status;
    if (FSource->Empty())
        status.Size = "No image";
    else if (FResult->Width() != FSource->Width() || FResult->Height() != FSource->Height())
        status.Size = SizeText(*FSource) + ", result " + SizeText(*FResult);
    else
        status.Size = SizeText(*FSource);
    if (ShowsSamples()) status.Size += BandsText(FState.SourceSamples);
    const auto resolution = ResolutionAt(FState.Controls.ClassIndex);
    status.ClassAndPhase = (resolution ? std::string(ResolutionName(*resolution)) : "no class") +
                           ", phase " + std::to_string(FState.Controls.Phase) +
                           (FState.Controls.Nearest ? ", nearest samples" : "");
    status.Offer = FState.Detection;
    // ResultIsStale is also true for an earlier file's result, so this case must come first or
    // that file's name would not be shown.
    if (!FState.EarlierResultOf.empty())
        status.Stale = "result out of date, from " + ShownFileName(FState.EarlierResultOf) +
                       ": Preview or Process";
    else if (ResultIsStale())
        status.Stale = "result out of date: Preview or Process";
    if (!FState.Choice.empty() && !FSource->Empty()) status.Choice = "loaded as " + FState.Choice;
    if (!FSource->Empty()) status.Warning = FState.ReadWarning;
    return status;
}

bool TWindowModel::ResultIsStale() const {
    if (!FState.EarlierResultOf.empty()) return true;
    // RemoveBowTie clears ResultSettings before it runs, so after a failed run there is nothing to
    // compare and this test answers false.
    if (!FState.HasResult || !FState.ResultSettings) return false;
    // Taking Full from the run keeps a preview from being compared with whole-image settings.
    // Moving the phase by one makes the result stale; moving it back makes it current again.
    const TCorrectionSettings shown = ShownSettings(FState.ResultSettings->Full);
    const TCorrectionSettings& made = *FState.ResultSettings;
    return shown.Resolution != made.Resolution || shown.Phase != made.Phase ||
           shown.CorrectGeometry != made.CorrectGeometry || shown.Nearest != made.Nearest;
}

TWindowCaptions TWindowModel::Captions() const {
    TWindowCaptions captions;
    const std::string name = ShownFileName(FState.FileName);
    captions.Title = name.empty() ? FCaption : name + " - " + FCaption;
    captions.ResultStale = ResultIsStale();
    if (!FState.EarlierResultOf.empty())
        captions.EarlierResultName = ShownFileName(FState.EarlierResultOf);
    return captions;
}

// Science files by their samples, not by the picture that shows them.
std::string TWindowModel::PointerText(int x, int y) const {
    // A point needs to lie in only one picture: with a source 100 wide and a result 120 wide, x
    // 110 gives none for the source and a value for the result.
    if (!Contains(*FSource, x, y) && !Contains(*FResult, x, y)) return {};
    const std::string source = ShowsSamples()
                                   ? SamplesText(FState.SourceSamples, x, y, FState.Display.Bands())
                                   : ValueText(*FSource, x, y);
    const std::string result = ShowsSamples()
                                   ? SamplesText(FState.ResultSamples, x, y, FState.Display.Bands())
                                   : ValueText(*FResult, x, y);
    return "x " + std::to_string(x) + ", y " + std::to_string(y) + ": source " + source +
           ", result " + result;
}

}  // namespace bowmend
