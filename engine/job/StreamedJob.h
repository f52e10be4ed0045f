#pragma once
// The job for BMP and JPEG pictures, row by row: what RunCorrectionJob runs for every
// file it can, with the result, the warnings and the errors of the whole-image job.
//
// Streamed: every JPEG file; BMP files of plain 8 or 24 bits whose headers the reading
// takes as they stand. Left to the whole-image job, since only its reading knows what
// to do with them: BMP files that need one of the three repairs, or the retry without
// their last two bytes, or whose headers it refuses; the display-only BMP variants
// (1, 4, 16 and 32 bits, bit fields, run lengths); empty images; science rasters. A job
// that finds the scan pattern in the pixels reads the file twice: once for the rows
// the detection judges, once for the run.

#include <memory>
#include <string>

#include "CorrectionJob.h"
#include "raster/image/PictureRows.h"

namespace bowmend {

// A reader of the file's rows, or none for a file the streamed way leaves to the
// whole-image job. Raises for a file that is missing, no regular file, or unreadable.
std::unique_ptr<TPictureRowReader> OpenPictureRows(const std::string& path);

// False, having read and written nothing, for a file the streamed way leaves to the
// whole-image job; otherwise the job is done. Raises what it failed of.
bool RunStreamedJob(const std::string& path, const TJobOptions& options,
                    const TCorrectionHooks& hooks, TJobResult& job);

}  // namespace bowmend
