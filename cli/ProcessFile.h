#pragma once
// One input file through the whole run: read, correct, write next to it.

#include <string>

#include "CliOptions.h"
#include "Progress.h"

namespace bowmend {

struct TFileResult {
    bool Written = false;
    std::string OutputPath;
    std::string Error;  // why nothing was written
};

TFileResult ProcessFile(const std::string& path, const TCliOptions& options, int threads,
                        const TProgress& progress);

}  // namespace bowmend
