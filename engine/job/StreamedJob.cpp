#include "StreamedJob.h"

#include "DetectionJob.h"
#include "InputReading.h"
#include "SettingsChoice.h"
#include "engine/core/ResultSize.h"
#include "engine/detect/GatheredRows.h"
#include "engine/stream/StreamedRun.h"
#include "raster/bmp/BMPRows.h"
#include "raster/jpeg/JPEGRows.h"

namespace bowmend {

namespace {

std::unique_ptr<TPictureRowWriter> CreateRows(const TPlan& plan, int width, int height) {
    if (plan.OutputKind == TImageKind::Bmp) return CreateBmpRows(plan.Output, width, height);
    return CreateJpegRows(plan.Output, width, height, plan.Options.Quality,
                          std::string(JpegCreditLine));
}

// The detection reads the file once, keeping only the rows it judges, before the run
// reads it again.
TScanGuess StreamedGuess(TPlan& plan, const TPictureRowReader& reader) {
    const TScanGuess guess = GuessScanPattern(plan.Input, reader.Width(), plan.Options.Guess);
    if (!NeedsPixels(plan.Options, guess)) return guess;
    return DetectedGuess(TGatheredRows(*OpenPictureRows(plan)), plan.Options, guess);
}

}  // namespace

// In the order the whole-image job meets them, once the file is read.
bool RunStreamedJob(TPlan& plan, const TCorrectionHooks& hooks, TJobResult& job) {
    const auto reader = OpenPictureRows(plan);
    if (!reader) return false;
    const int width = reader->Width(), height = reader->Height();
    const TChosenSettings chosen = ChooseSettings(plan.Options, StreamedGuess(plan, *reader));
    TStreamedRun run(*reader, chosen.Settings, hooks);
    int missing = 0;
    try {
        job.Chosen = chosen;
        CheckResultSizes(chosen.Settings, width, height);
        const auto writer = CreateRows(plan, run.ResultWidth(), height);
        missing = run.Run(*writer);
        writer->Commit();
    } catch (...) {
        run.DrainAfterFailure();
        throw;
    }
    job.Written = true;
    job.OutputPath = plan.Output;
    job.Warning = JoinedWarnings(ReadingWarning(missing, height, reader->Damage()), chosen.Warning);
    return true;
}

}  // namespace bowmend
