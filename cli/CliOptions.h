#pragma once
// The command line of bowmend-cli.

#include <optional>
#include <string>
#include <vector>

#include "engine/Jobs.h"

namespace bowmend {

struct TCliOptions {
    TJobOptions Job;  // -o only with one input
    int Jobs = 1;
    bool Detect = false;  // find the scan pattern of each file, write nothing
    bool Quiet = false;
    bool Verbose = false;  // timings beside each file's line
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Files;
};

// Raises TUsageError with a message for the user.
TCliOptions ParseCommandLine(const std::vector<std::string>& arguments);

struct TUsageError {
    std::string Message;
};

std::string UsageText();

}  // namespace bowmend
