/*
 * Takes one file from plan to written result, either as a picture or as samples. RunPlan offers
 * the job to the streamed route first and otherwise holds the whole image in memory;
 * RunWholeCorrectionJob goes straight to the second. That route reads, chooses settings, corrects,
 * writes, and only then marks the job written. Guarded turns exceptions from planning and running
 * into an error on the TJobResult, while CorrectInput, CorrectImage and CorrectSampleImage let
 * them through to the caller.
 */
#include "CorrectionJob.h"

#include <new>

#include "DetectionJob.h"
#include "GeolocatedOutput.h"
#include "InputReading.h"
#include "StreamedJob.h"
#include "engine/core/Parallel.h"
#include "engine/core/ResultSize.h"
#include "engine/pictures/CorrectionRun.h"
#include "engine/samples/SampleCorrection.h"

namespace bowmend {

namespace {

void SizeResultImage(TExtBitmap& result, const TExtBitmap& source) {
    result.SetPixelFormat(TPixelFormat::pf24bit);
    result.SetBrushColor(clBlack);
    result.SetSize(source.Width(), source.Height());
}

void NoteProcessing(TSampleImage& result, const TCorrectionSettings& settings) {
    for (const TMetadataItem& item : ProcessingNote(settings))
        AddProcessingNote(result, item.Key, item.Value);
}

// Writes a corrected image as the plan says: its output, kind and quality, and the
// geolocation a netCDF result carries.
void WriteCorrected(TCorrectedImage& result, const TPlan& plan, int threads,
                    TGeolocatedOutput* geolocation, const TCorrectionSettings& settings) {
    if (!result.IsSamples)
        return WriteResultImage(result.Image, plan.Output, plan.OutputKind, plan.Options.Quality);
    // Samples take creation options where pictures take a quality. The geolocation is attached
    // through the writer while the file is being written, and a null pointer means there is none.
    WriteResultImage(result.Samples, plan.Output, plan.OutputKind, plan.Options.CreationOptions,
                     threads, [&](TSampleRowWriter& writer) {
                         if (geolocation) geolocation->Attach(writer, settings, threads);
                     });
}

std::string DroppedGeoreference(const TInputImage& input, const TCorrectedImage& result) {
    // Only a changed width brings the warning; pictures, and samples that keep their width, give
    // an empty string.
    if (!input.IsSamples() || result.Samples.Width() == input.Samples.Width()) return {};
    const TGeoreference& georeference = input.Samples.Georeference;
    return DroppedGeoreferenceWarning(georeference.Transform.has_value(),
                                      georeference.ControlPoints.size());
}

void RunWholeJob(TPlan& plan, const TCorrectionHooks& hooks, TJobResult& job) {
    TInputImage input;
    ReadInput(plan, input);
    if (input.Empty()) throw EInvalidGraphic("the image is empty");
    // Stored before the correction starts, so a job that fails later still reports the settings it
    // had chosen.
    job.Chosen = ChooseSettingsFor(plan, input);
    std::optional<TGeolocatedOutput> geolocation;
    // Built from the input's header before the correction, and kept past the writing because its
    // warning is collected at the end.
    if (input.IsSamples()) geolocation.emplace(plan, input.Samples.Header());
    TCorrectedImage result;
    CorrectInput(input, job.Chosen.Settings, hooks, result);
    WriteCorrected(result, plan, EffectiveThreads(hooks.Threads),
                   geolocation ? &*geolocation : nullptr, job.Chosen.Settings);
    // Reached only when writing has returned without an exception, so Written is not set for a
    // result that failed halfway.
    job.Written = true;
    job.OutputPath = plan.Output;
    job.Warning = JoinedWarnings(
        JoinedWarnings(InputWarning(input), geolocation ? geolocation->Warning() : std::string()),
        JoinedWarnings(DroppedGeoreference(input, result), job.Chosen.Warning));
}

// One file must not end a batch: every failure, running out of memory too, is the
// result's.
template <typename Run>
TJobResult Guarded(const Run& run) {
    TJobResult job;
    try {
        // The job is filled in place: whatever run stored before it threw stays in the result
        // beside the error.
        run(job);
    } catch (const Exception& e) {
        job.Error = e.what();
        job.ErrorKind = e.Kind();
    } catch (const std::bad_alloc&) {
        // bad_alloc is a std::exception too, so its handler has to stand before the general one
        // for this message to reach the user.
        job.Error = "there is not enough memory for this image";
    } catch (const std::exception& e) {
        job.Error = e.what();
    }
    return job;
}

}  // namespace

TChosenSettings ChooseSettingsFor(const TPlan& plan, const TInputImage& input) {
    // The first guess sees only the plan's input and the image width; DetectedGuess then receives
    // it together with the image itself, and ChooseSettings sets the outcome against the options.
    const TScanGuess guess = GuessScanPattern(plan.Input, input.Width(), plan.Options.Guess);
    return ChooseSettings(plan.Options, DetectedGuess(input, plan.Options, guess));
}

void CorrectInput(const TInputImage& input, const TCorrectionSettings& settings,
                  const TCorrectionHooks& hooks, TCorrectedImage& result) {
    // Tells WriteCorrected which of the two images in the result was filled.
    result.IsSamples = input.IsSamples();
    if (input.IsSamples())
        CorrectSampleImage(input.Samples, result.Samples, settings, hooks);
    else
        CorrectImage(input.Image, result.Image, settings, hooks);
}

TJobResult RunPlan(TPlan& plan, const TCorrectionHooks& hooks) {
    return Guarded([&](TJobResult& job) {
        // False means the streamed route did not take the job, and the whole route then runs on
        // the same plan. An exception while streaming goes to Guarded instead and is not tried
        // again.
        if (!RunStreamedJob(plan, hooks, job)) RunWholeJob(plan, hooks, job);
    });
}

TJobResult RunCorrectionJob(const std::string& path, const TJobOptions& options,
                            const TCorrectionHooks& hooks) {
    std::optional<TPlan> plan;
    // Planning has a guard of its own because the plan must outlive it. If planning throws, plan
    // stays empty and planned holds the reason to return.
    const TJobResult planned = Guarded([&](TJobResult&) { plan = PlanFile(path, options); });
    return plan ? RunPlan(*plan, hooks) : planned;
}

TJobResult RunWholeCorrectionJob(const std::string& path, const TJobOptions& options,
                                 const TCorrectionHooks& hooks) {
    std::optional<TPlan> plan;
    const TJobResult planned = Guarded([&](TJobResult&) { plan = PlanFile(path, options); });
    if (!plan) return planned;
    return Guarded([&](TJobResult& job) { RunWholeJob(*plan, hooks, job); });
}

void CorrectImage(const TExtBitmap& source, TExtBitmap& result, const TCorrectionSettings& settings,
                  const TCorrectionHooks& hooks) {
    // The sizes are checked before memory is taken for the result.
    CheckResultSizes(settings, source.Width(), source.Height());
    SizeResultImage(result, source);
    RemoveBowTie(source, result, settings, hooks);
}

void CorrectSampleImage(const TSampleImage& source, TSampleImage& result,
                        const TCorrectionSettings& settings, const TCorrectionHooks& hooks) {
    // Unlike a picture, the sample result is not sized here before the correction. The note comes
    // last, so it is added to the finished result.
    RemoveBowTie(source, result, settings, hooks);
    NoteProcessing(result, settings);
}

}  // namespace bowmend
