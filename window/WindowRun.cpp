// Preview, Process, Save As and Detect: the plan of the image shown, as every front end
// makes it, and the correction run behind them.

#include <algorithm>
#include <cstdio>

#include "FaceBusy.h"
#include "FileFilters.h"
#include "WindowModel.h"
#include "platform/Exceptions.h"
#include "platform/FileExists.h"
#include "platform/PathRules.h"

namespace bowmend {

namespace {

std::string DetectionNote(const TScanPattern& found) {
    char confidence[32];
    std::snprintf(confidence, sizeof confidence, "%.2f", found.Confidence);
    if (!found.Class) return "no scan pattern found (confidence " + std::string(confidence) + ")";
    return "detected " + std::string(ResolutionName(*found.Class)) + " phase " +
           std::to_string(found.Phase) + " (confidence " + confidence + ")";
}

}  // namespace

void TWindowModel::Preview() {
    Guarded([&] { RemoveBowTie(false); });
}

void TWindowModel::Process() {
    Guarded([&] {
        if (FSource->Empty()) return;
        // An output the plan refuses (a FIFO, a device or a folder at its name) is said
        // before anything is corrected, as every front end says it.
        (void)ResultPlan({});
        RemoveBowTie(true);
        WriteProcessResult();
    });
}

// A failure to write is never silent: its reason is said, and a folder the user cannot
// write (the installed sample's, a read-only one) is offered Save As in its place.
void TWindowModel::WriteProcessResult() {
    const TPlan plan = ResultPlan({});
    const auto elsewhere = [&](const std::string& why) {
        FFace.Say("Cannot write " + plan.Output + ": " + why + ". Choose where to save the result.",
                  TMessageKind::Warning);
        SaveResultAs();
    };
    if (!FolderIsWritable(plan.Output)) return elsewhere("its folder cannot be written");
    try {
        WriteResult(plan);
    } catch (const Exception& e) {
        if (e.Kind() != TErrorKind::Permission) throw;
        return elsewhere(e.what());
    }
    SaySaved(plan.Output, plan.OutputKind);
}

// The settings as the window shows them, and where the result goes: the plan of the
// image in the window, as every front end makes it. FState.SaveAsBitmap, set at intake, says
// the same as the plan's output kind.
TPlan TWindowModel::ResultPlan(const std::string& output, int quality) const {
    TJobOptions options = ShownOptions(true);
    options.Output = output;
    options.Quality = quality;
    TPlan plan = PlanImage(FState.FileName, FState.SourceKind, options);
    if (!output.empty() || FState.FileName.empty() || FState.FileName != FInstalledSample)
        return plan;
    // The installed sample belongs to the system: its result goes to the user's own
    // pictures, so that removing the program leaves nothing of the user's behind.
    options.Output = FFace.PicturesFolder() + "/" + ExtractFileName(plan.Output);
    return PlanImage(FState.FileName, FState.SourceKind, options);
}

// Science samples are written whole, never the picture that shows them.
void TWindowModel::WriteResult(const TPlan& plan) {
    if (ShowsSamples())
        WriteResultImage(FState.ResultSamples, plan.Output, plan.OutputKind);
    else
        WriteResultImage(*FResult, plan.Output, plan.OutputKind, plan.Options.Quality);
}

// The window writes its result from memory, without the latitudes and longitudes a run
// of the command line carries into netCDF: a result of a geolocated input says so.
void TWindowModel::SaySaved(const std::string& path, TImageKind kind) {
    const std::string lost =
        ShowsSamples() ? GeolocationLostWarning(
                             FindGeolocation(FState.FileName, FState.SourceSamples.Header()), kind,
                             "bowmend-cli -of netCDF")
                       : std::string();
    if (lost.empty()) return FFace.Say("File saved to: " + path, TMessageKind::Information);
    FFace.Say("File saved to: " + path + "; " + lost, TMessageKind::Warning);
}

void TWindowModel::RemoveBowTie(bool full) {
    const TCorrectionSettings settings = ShownSettings(full);
    TCorrectionHooks hooks;
    hooks.Progress = [this](int position, int maximum) { FFace.SetProgress(position, maximum); };
    hooks.Busy = [this](bool busy) { FFace.SetBusy(busy); };
    FState.ResultSettings.reset();
    if (ShowsSamples()) {
        CorrectSamples(settings, hooks);
    } else {
        CorrectImage(*FSource, *FResult, settings, hooks);
        FState.HasResult = !FResult->Empty();
    }
    FState.ResultSettings = settings;
    FState.EarlierResultOf.clear();
    PicturesChanged();
}

// The result view shows the corrected samples through the source's stretch.
void TWindowModel::CorrectSamples(const TCorrectionSettings& settings,
                                  const TCorrectionHooks& hooks) {
    // The result before is not kept beside the new one: both may be large.
    FState.ResultSamples = TSampleImage();
    FState.HasResult = false;
    TSampleImage result;
    CorrectSampleImage(FState.SourceSamples, result, settings, hooks);
    FState.ResultSamples = std::move(result);
    TFaceBusy busy(FFace);
    FState.Display.Draw(FState.ResultSamples, *FResult);
    FResult->Modified();
    FState.HasResult = true;
}

void TWindowModel::SaveAs() {
    Guarded([&] { SaveResultAs(); });
}

// Writes the result as it stands, where and as what the user says, with the writers of
// Process; unlike Process, a failure is said.
void TWindowModel::SaveResultAs() {
    if (!FState.HasResult) return;
    const bool samples = ShowsSamples();
    TSaveQuestion question;
    question.Samples = samples;
    question.Filters = SaveFileFilters(samples);
    // Where the plan refuses the usual name, the dialog suggests none.
    try {
        question.Suggested = ResultPlan({}).Output;
    } catch (const Exception&) {
    }
    question.Current = SaveFilterOfName(question.Suggested, samples);
    const TSavePlace answer = FFace.AskSaveFileName(question);
    if (answer.Path.empty()) return;
    std::string path = answer.Path;
    const TImageFormat* format = ImageFormatOfName(path);
    if (!format || !format->Writable) {
        // A name without a known extension takes the one of the format picked.
        format = WritableFormats(samples).at(static_cast<std::size_t>(std::max(answer.Format, 0)));
        path = NameInFormat(path, *format);
    }
    TPlan plan = ResultPlan(path);
    if (plan.OutputKind == TImageKind::Jpeg) {
        const auto picked = FFace.AskJpegQuality(JpegQuality);
        if (!picked) return;
        plan.Options.Quality = *picked;
    }
    WriteResult(plan);
    SaySaved(path, plan.OutputKind);
}

void TWindowModel::Detect() {
    Guarded([&] {
        if (FSource->Empty()) return;
        const TScanPattern found =
            ShowsSamples() ? DetectScanPattern(FState.SourceSamples) : DetectScanPattern(*FSource);
        if (found.Class) {
            FState.Controls.ClassIndex = IndexOf(found.Class);
            FState.Controls.Phase = std::clamp(found.Phase, MinPhase, MaxPhase);
        }
        FState.Detection = DetectionNote(found);
        StateChanged();
    });
}

}  // namespace bowmend
