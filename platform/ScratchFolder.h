#pragma once
// A folder of the run's own beside a file it writes, for the files a library makes by
// name on the way (GDAL's drivers): on the target's file system, which has room for
// files of the target's size where the system's temporary folder may not, open to this
// user alone, and gone on every end the process sees: destroyed, an error, a signal the
// atomic writer's handler clears its files on. A process killed outright leaves it; the
// next run that makes such a folder in the same place removes it, known by a lock that
// only a living owner holds. POSIX only: the Windows build writes through no library.

#include <string>

namespace bowmend {

class TScratchFolder {
public:
    // Raises EFCreateError when the folder cannot be made beside file.
    explicit TScratchFolder(const std::string& besideFile);
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    // The folder's path, as the file's folder was given.
    const std::string& Path() const { return FPath; }

private:
    void Make(const std::string& besideFile);
    void Release() noexcept;

    std::string FPath;
    std::string FName;  // the folder's in its parent
    int FParent = -1;
    int FHandle = -1;  // holds the lock
    int FSlot = -1;    // its entry in the table that a fatal signal clears
};

}  // namespace bowmend
