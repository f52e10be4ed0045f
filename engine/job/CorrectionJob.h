#pragma once
// The read, correct, write job that every front end runs on plans: the command line
// and the scripting module file by file, the window and the scripting module's arrays
// on images already in memory.

#include <string>
#include <vector>

#include "ImageFiles.h"
#include "Plan.h"
#include "ProcessingNote.h"
#include "Request.h"
#include "SettingsChoice.h"

namespace bowmend {

// A corrected image: a picture, or science samples with the note of how they were made.
struct TCorrectedImage {
    TExtBitmap Image;
    TSampleImage Samples;
    bool IsSamples = false;
};

// The settings of the plan for an input already read: the options, else what the
// input suggests, with the detection where the options ask for it.
TChosenSettings ChooseSettingsFor(const TPlan& plan, const TInputImage& input);

// Corrects an input already read. Raises EInvalidGraphic before allocating when the
// result would pass the memory cap.
void CorrectInput(const TInputImage& input, const TCorrectionSettings& settings,
                  const TCorrectionHooks& hooks, TCorrectedImage& result);

// The plan's input read, corrected and written. BMP and JPEG pictures stream through it
// row by row where their files allow (see StreamedJob.h), with the same result. Never
// raises for a fault of the file or the disk: the result says.
TJobResult RunPlan(TPlan& plan, const TCorrectionHooks& hooks);
// PlanFile and RunPlan in one; a plan that cannot be made is the result's failure.
TJobResult RunCorrectionJob(const std::string& path, const TJobOptions& options,
                            const TCorrectionHooks& hooks);
// The same over whole images: what the streamed way falls back to, and what it is
// measured against.
TJobResult RunWholeCorrectionJob(const std::string& path, const TJobOptions& options,
                                 const TCorrectionHooks& hooks);

// Sizes the result as the source (24-bit, black where no band reaches), refuses a
// result the memory cap does not allow before allocating it, and corrects.
void CorrectImage(const TExtBitmap& source, TExtBitmap& result, const TCorrectionSettings& settings,
                  const TCorrectionHooks& hooks);
// Corrects science samples and notes in the result how it was made, as every front end
// writes it.
void CorrectSampleImage(const TSampleImage& source, TSampleImage& result,
                        const TCorrectionSettings& settings, const TCorrectionHooks& hooks);

}  // namespace bowmend
