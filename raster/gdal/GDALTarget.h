#pragma once
// The file a GDAL driver writes: a temporary name in the target's folder, renamed over
// the target only when complete, so a failed write never truncates or replaces it.

#include <string>

namespace bowmend::gdal {

class TTemporaryTarget {
public:
    // Claims a fresh name beside path. Raises EFCreateError.
    explicit TTemporaryTarget(const std::string& path);
    // Removes the temporary file unless it was committed.
    ~TTemporaryTarget();
    TTemporaryTarget(const TTemporaryTarget&) = delete;
    TTemporaryTarget& operator=(const TTemporaryTarget&) = delete;

    const std::string& Name() const { return FTempName; }
    // Syncs the written file and renames it over the target. Raises EWriteError.
    void Commit();
    // A GDAL message speaks of the temporary file; the user knows the target.
    std::string InTermsOfTarget(std::string message) const;

private:
    std::string FPath;
    std::string FTempName;
    bool FCommitted = false;
};

}  // namespace bowmend::gdal
