#pragma once
// The job row by row: what a run takes for every input it can, with the result, the
// warnings and the errors of the whole-image job.
//
// Streamed: every JPEG file; BMP files of plain 8 or 24 bits whose headers the reading
// takes as they stand; science rasters (SampleRun.h). Left to the whole-image job, since
// only its reading knows what to do with them: BMP files that need one of the three
// repairs, or the retry without their last two bytes, or whose headers it refuses; the
// display-only BMP variants (1, 4, 16 and 32 bits, bit fields, run lengths); empty
// images; science rasters less than two rows tall whose class or phase is found in the
// pixels. A job that finds the class or phase in the pixels (the phase is, unless the
// options or the file name it) reads the file twice: once for the rows the detection
// judges (and, for science samples, the display stretch of the whole image), once for
// the run.

#include "Plan.h"
#include "Request.h"

namespace bowmend {

// False, having written nothing, for an input the streamed way leaves to the
// whole-image job; otherwise the job is done. Raises what it failed of.
bool RunStreamedJob(TPlan& plan, const TCorrectionHooks& hooks, TJobResult& job);

}  // namespace bowmend
