#pragma once
// The command line of bowmend-cli.

#include <optional>
#include <string>
#include <vector>

namespace bowmend {

struct TCliOptions {
    std::optional<int> ResolutionIndex;  // none: guessed per file, starting from "250m"
    int Phase = 3;
    bool Geometry = false;
    bool Preview = false;
    std::string Output;  // -o, only with one input
    int Jobs = 1;
    bool Quiet = false;
    bool Help = false;
    bool Version = false;
    std::vector<std::string> Files;
};

// Raises TUsageError with a message for the user.
TCliOptions ParseCommandLine(const std::vector<std::string>& arguments);

struct TUsageError {
    std::string Message;
};

extern const char* const UsageText;

}  // namespace bowmend
