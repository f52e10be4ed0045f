/*
 * Keeps a list of the outputs promised so far and detects when two inputs would write the same
 * file. Each claim is compared with all earlier ones by file name and then by folder, with case
 * ignored where the input's folder ignores it.
 */
#include "OutputClaims.h"

#include <filesystem>

#include "platform/PathRules.h"

namespace bowmend {

namespace {

std::string FolderOf(const std::string& path) {
    const std::string name = ExtractFileName(path);
    const std::string folder = path.substr(0, path.size() - name.size());
    // A bare file name lies in the current folder, written "." so that it can be compared with
    // other folders on disk.
    return folder.empty() ? "." : folder;
}

std::string SwapCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The input exists, so its own name with every letter's case swapped tells whether
// its folder tells names apart by case.
bool FolderIgnoresCase(const std::string& input) {
    const std::string name = ExtractFileName(input);
    const std::string swapped = SwapCase(name);
    // A name without ASCII letters cannot show the difference, so its folder counts as telling
    // case apart.
    if (swapped == name) return false;
    std::error_code error;
    const std::string other = input.substr(0, input.size() - name.size()) + swapped;
    // For "Scan.TIF" this asks whether "sCAN.tif" is the same file on disk. If no such file
    // exists, the answer is no.
    return std::filesystem::equivalent(input, other, error) && !error;
}

bool SameFolder(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

std::optional<std::string> TOutputClaims::Claim(const std::string& input,
                                                const std::string& output) {
    TClaim claim{input, FolderOf(output), ExtractFileName(output), FolderIgnoresCase(input)};
    for (const TClaim& earlier : FClaims) {
        // One side ignoring case is enough for names differing only in case to clash.
        const bool ignoreCase = claim.IgnoresCase || earlier.IgnoresCase;
        const bool sameName = ignoreCase
                                  ? LowerCaseAscii(earlier.Name) == LowerCaseAscii(claim.Name)
                                  : earlier.Name == claim.Name;
        // A clash returns the earlier input and records nothing, so the refused output does not
        // block later claims.
        if (sameName && SameFolder(earlier.Folder, claim.Folder)) return earlier.Input;
    }
    FClaims.push_back(std::move(claim));
    return std::nullopt;
}

}  // namespace bowmend
