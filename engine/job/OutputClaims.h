#pragma once
// A batch must not write two results to one file: scan.jpg and scan.jpeg both give
// scan.bowfix.jpg, and on a volume that ignores case so do A.jpg and a.jpeg.

#include <optional>
#include <string>
#include <vector>

namespace bowmend {

class TOutputClaims {
public:
    // Records that input writes output. When an earlier input already writes the same
    // file, returns that input instead and records nothing.
    std::optional<std::string> Claim(const std::string& input, const std::string& output);

private:
    struct TClaim {
        std::string Input;
        std::string Folder;
        std::string Name;
        bool IgnoresCase;
    };
    std::vector<TClaim> FClaims;
};

}  // namespace bowmend
