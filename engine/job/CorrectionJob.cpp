#include "CorrectionJob.h"

#include "DatasetNames.h"
#include "DetectionJob.h"
#include "FileRules.h"
#include "StreamedJob.h"
#include "engine/core/ResultSize.h"
#include "engine/pictures/CorrectionRun.h"
#include "engine/samples/SampleCorrection.h"
#include "platform/Exceptions.h"
#include "platform/InputFile.h"
#include "platform/Version.h"

namespace bowmend {

namespace {

void SizeResultImage(TExtBitmap& result, const TExtBitmap& source) {
    result.SetPixelFormat(TPixelFormat::pf24bit);
    result.SetBrushColor(clBlack);
    result.SetSize(source.Width(), source.Height());
}

std::string_view Extension(TImageKind kind) {
    return kind == TImageKind::Png ? ".bowfix.png" : ".bowfix.tif";
}

// What the result says of how it was made, so a later reader can tell.
void NoteProcessing(TSampleImage& result, const TCorrectionSettings& settings) {
    AddProcessingNote(result, "CLASS",
                      settings.Resolution ? ResolutionName(*settings.Resolution) : "none");
    AddProcessingNote(result, "PHASE", std::to_string(settings.Phase));
    AddProcessingNote(result, "GEOMETRY", settings.CorrectGeometry ? "on" : "off");
    AddProcessingNote(result, "NEAREST", settings.Nearest ? "on" : "off");
    AddProcessingNote(result, "VERSION", std::string("Bowmend ") + FileVersion);
}

// What a job tells the user when the detection found nothing, with the settings it
// chose instead.
std::string FallbackWarning(const std::string& unfound, const TJobResult& job) {
    if (unfound.empty()) return {};
    const std::string_view name = job.Resolution ? ResolutionName(*job.Resolution) : "none";
    return unfound + ", so corrected as without detection: " + std::string(name) + " phase " +
           std::to_string(job.Phase);
}

void CorrectAndWrite(const TInputImage& input, const TCorrectionSettings& settings,
                     const TCorrectionHooks& hooks, const std::string& output, TImageKind kind) {
    if (input.IsSamples()) {
        TSampleImage result;
        CorrectSampleImage(input.Samples, result, settings, hooks);
        WriteResultImage(result, output, kind);
        return;
    }
    TExtBitmap result;
    CorrectImage(input.Image, result, settings, hooks);
    WriteResultImage(result, output, kind);
}

}  // namespace

std::string MissingRowsWarning(int missing, int height) {
    if (missing == 0) return {};
    return "the file ends early: " + std::to_string(missing) + " of " + std::to_string(height) +
           " rows were missing and are black";
}

void CorrectImage(const TExtBitmap& source, TExtBitmap& result, const TCorrectionSettings& settings,
                  const TCorrectionHooks& hooks) {
    CheckResultSizes(settings, source.Width(), source.Height());
    SizeResultImage(result, source);
    RemoveBowTie(source, result, settings, hooks);
}

void CorrectSampleImage(const TSampleImage& source, TSampleImage& result,
                        const TCorrectionSettings& settings, const TCorrectionHooks& hooks) {
    RemoveBowTie(source, result, settings, hooks);
    NoteProcessing(result, settings);
}

std::string ResultFileName(const std::string& inputPath, TImageKind kind) {
    if (!HoldsSamples(kind)) return OutputFileName(inputPath, kind == TImageKind::Bmp);
    if (const auto dataset = ParseDatasetName(inputPath))
        return StripFileExt(dataset->Container) + "." + dataset->Dataset +
               std::string(Extension(kind));
    return StripFileExt(inputPath) + std::string(Extension(kind));
}

std::string ResultPath(const std::string& inputPath, const std::string& output) {
    return output.empty() ? ResultFileName(inputPath, InputKindOf(inputPath)) : output;
}

void CheckOutputIsNotInput(const std::string& inputPath, const std::string& outputPath) {
    const auto dataset = ParseDatasetName(inputPath);
    if (SameFile(dataset ? dataset->Container : inputPath, outputPath))
        throw EFCreateError("the output " + outputPath +
                            " is the input file itself; it would be replaced");
}

TScanGuess GuessScanPattern(const TInputImage& input) {
    return GuessScanPattern(input.Path, input.Width());
}

TScanGuess GuessScanPattern(const std::string& path, int width) {
    if (const auto dataset = ParseDatasetName(path))
        if (const auto level1B = Level1BClass(dataset->Dataset)) return {level1B, Level1BPhase, {}};
    return {GuessResolutionClass(path, width, TResolution::Class250m), DefaultPhase, {}};
}

TCorrectionSettings JobSettings(const TJobOptions& options, const TScanGuess& guess,
                                TJobResult& job) {
    job.Resolution = options.Resolution ? options.Resolution : guess.Resolution;
    job.Phase = options.Phase.value_or(guess.Phase);
    job.Warning = FallbackWarning(guess.Unfound, job);
    return {.Resolution = job.Resolution,
            .Phase = job.Phase,
            .CorrectGeometry = options.Geometry,
            .Full = !options.Preview,
            .Nearest = options.Nearest};
}

std::string JoinedWarnings(const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + "; " + b;
}

TCorrectionSettings ChosenSettings(const TInputImage& input, const TJobOptions& options,
                                   TJobResult& job) {
    return JobSettings(options, DetectedGuess(input, options, GuessScanPattern(input)), job);
}

namespace {

void RunWholeJob(const std::string& path, const TJobOptions& options, const TCorrectionHooks& hooks,
                 TJobResult& job) {
    TInputImage input;
    OpenInputImage(path, input);
    if (input.Empty()) throw EInvalidGraphic("the image is empty");
    const TImageKind kind = ResultKind(input.Kind, options.Output);
    const std::string output = options.Output.empty() ? ResultFileName(path, kind) : options.Output;
    CheckOutputIsNotInput(path, output);
    const TCorrectionSettings settings = ChosenSettings(input, options, job);
    CorrectAndWrite(input, settings, hooks, output, kind);
    job.Written = true;
    job.OutputPath = output;
    job.Warning = JoinedWarnings(
        MissingRowsWarning(input.IsSamples() ? 0 : input.Image.MissingRows, input.Height()),
        job.Warning);
}

template <typename Run>
TJobResult Guarded(const Run& run) {
    TJobResult job;
    try {
        run(job);
    } catch (const std::exception& e) {
        // Also running out of memory: one file must not end a batch.
        job.Error = e.what();
    }
    return job;
}

}  // namespace

TJobResult RunCorrectionJob(const std::string& path, const TJobOptions& options,
                            const TCorrectionHooks& hooks) {
    return Guarded([&](TJobResult& job) {
        if (!RunStreamedJob(path, options, hooks, job)) RunWholeJob(path, options, hooks, job);
    });
}

TJobResult RunWholeCorrectionJob(const std::string& path, const TJobOptions& options,
                                 const TCorrectionHooks& hooks) {
    return Guarded([&](TJobResult& job) { RunWholeJob(path, options, hooks, job); });
}

}  // namespace bowmend
