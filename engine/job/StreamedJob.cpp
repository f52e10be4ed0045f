#include "StreamedJob.h"

#include <optional>

#include "DetectionJob.h"
#include "GeolocatedOutput.h"
#include "InputReading.h"
#include "ProcessingNote.h"
#include "SettingsChoice.h"
#include "engine/core/Parallel.h"
#include "engine/core/ResultSize.h"
#include "engine/detect/GatheredRows.h"
#include "engine/stream/GatheredSamples.h"
#include "engine/stream/SampleRun.h"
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

// Science samples whose class or phase is found in the pixels: the file is read once for
// the detection's picture, then opened again for the run. Images too short for the
// detection to read any row are left to the whole-image job.
bool SampleGuess(TPlan& plan, std::unique_ptr<TSampleRowReader>& reader, TScanGuess& guess) {
    const TSampleHeader& source = reader->Header();
    guess = GuessScanPattern(plan.Input, source.Width, plan.Options.Guess);
    if (!NeedsPixels(plan.Options, guess)) return true;
    if (source.Width < 1 || DetectionRows(source.Height).empty()) return false;
    guess = DetectedGuess(GatherSampleRows(*reader), plan.Options, guess);
    reader.reset();
    reader = OpenSampleRows(plan);
    return reader != nullptr;
}

// Science samples: the rows through the run into the plan's file, with the note of how
// it was made.
bool RunStreamedSamples(TPlan& plan, const TCorrectionHooks& hooks, TJobResult& job) {
    auto reader = OpenSampleRows(plan);
    if (!reader) return false;
    TScanGuess guess;
    if (!SampleGuess(plan, reader, guess)) return false;
    const TSampleHeader& source = reader->Header();
    const TChosenSettings chosen = ChooseSettings(plan.Options, guess);
    std::optional<TSampleRun> run;
    std::optional<TGeolocatedOutput> geolocation;
    try {
        geolocation.emplace(plan, source);
        run.emplace(*reader, chosen.Settings, hooks);
        job.Chosen = chosen;
        TSampleHeader result = run->ResultHeader();
        TGeolocatedOutput::Prepare(result);
        for (const TMetadataItem& item : ProcessingNote(chosen.Settings))
            AddProcessingNote(result.Metadata, item.Key, item.Value);
        const auto writer =
            CreateResultRows(plan.Output, plan.OutputKind, result, plan.Options.CreationOptions,
                             EffectiveThreads(hooks.Threads));
        geolocation->Attach(*writer, chosen.Settings, EffectiveThreads(hooks.Threads));
        run->Run(*writer);
    } catch (...) {
        if (run)
            run->DrainAfterFailure();
        else
            reader->ReadToEnd();
        throw;
    }
    job.Written = true;
    job.OutputPath = plan.Output;
    const bool widened = run->ResultHeader().Width != source.Width;
    job.Warning = JoinedWarnings(
        JoinedWarnings(widened
                           ? DroppedGeoreferenceWarning(source.Georeference.Transform.has_value(),
                                                        source.Georeference.ControlPoints.size())
                           : std::string(),
                       geolocation->Warning()),
        chosen.Warning);
    return true;
}

}  // namespace

// In the order the whole-image job meets them, once the file is read.
bool RunStreamedJob(TPlan& plan, const TCorrectionHooks& hooks, TJobResult& job) {
    if (HoldsSamples(plan.InputKind)) return RunStreamedSamples(plan, hooks, job);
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
