#pragma once
// A batch planned whole before anything runs, by every front end that corrects many
// files (the command line, Python's Dask helpers): no file's result may replace another
// input of the batch, nor the result of another file. scan.jpg and scan.jpeg both give
// scan.bowfix.jpg, on a volume that ignores case so do A.jpg and a.jpeg, and a.jpg's
// result is the input a.bowfix.jpg (or a link to it) named beside it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Plan.h"
#include "Request.h"
#include "platform/Exceptions.h"

namespace bowmend {

struct TBatchEntry {
    std::optional<TPlan> Plan;  // none when the file cannot run
    std::string Error;          // why not, for the user
    TErrorKind ErrorKind = TErrorKind::Internal;
    bool Conflict = false;  // refused for its output alone: another input's or result's
};

// Plans every path with the same options, in order. A file gets its reason and no plan
// when its plan cannot be made, when its output is another of the paths, or when its
// output is the output of an earlier path. Two names are one file when they name the
// same device and inode, where the file exists; else when their normalised paths are
// equal (the folder by device and inode where it exists, the name without regard to
// case in a folder that ignores it). The inputs of the first keepOpen plans stay open;
// the others are let go and opened again when they run.
std::vector<TBatchEntry> PlanBatch(const std::vector<std::string>& paths,
                                   const TJobOptions& options, std::size_t keepOpen);

}  // namespace bowmend
