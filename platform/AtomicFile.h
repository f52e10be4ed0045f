#pragma once
// Replaces a file without ever leaving it truncated: the bytes go to a temporary file in
// the same folder, synced to disk and renamed over the target only when complete, so the
// old file survives every failure. Where the system allows, not even a killed process
// leaves the temporary file behind: on Linux it has no name until then, on Windows the
// system deletes it with its handle; elsewhere its short name is removed when a signal
// ends the process. Destroying the writer before Commit removes the temporary file and
// keeps the old one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bowmend {

class TAtomicFileWriter {
public:
    // Raises EFCreateError when the target cannot be made (a name too long for its
    // folder, a folder in its place) or the temporary file cannot.
    explicit TAtomicFileWriter(const std::string& fileName);
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    // Raises EWriteError.
    void Write(const void* data, std::size_t bytes);
    // Writes at a place of its own, for files whose parts come out of order; not to be
    // mixed with Write. Raises EWriteError.
    void WriteAt(std::uint64_t offset, const void* data, std::size_t bytes);
    // Flushes, syncs and renames over the target. Raises EWriteError.
    void Commit();

    // A name by which a library that writes files by name (GDAL) opens the temporary
    // file itself, for reading and writing; not to be mixed with Write. Valid until
    // Commit, and short whatever the target's name.
    std::string NameForLibraries() const;

    // Whether the temporary file is one without a name.
    bool Hidden() const { return FHidden; }
    // Tests turn nameless temporary files off to try what other systems do.
    static void SetHiddenTemporaryFiles(bool allowed);

private:
    void Open();
    void FlushBuffer();
    void LinkNameless();  // POSIX: gives the nameless file its temporary name
    [[noreturn]] void Fail(int error);
    void Discard() noexcept;

    std::string FFileName;
    std::string FTargetName;  // the last part of FFileName
    std::string FTempName;    // the temporary file's while it has a name
    std::string FFolderName;  // where both names live
    int FFolder = -1;         // the same, where the system has such handles
    int FMode = -1;           // the permissions of the file replaced, for the new one
    int FHandle = -1;
    int FSlot = -1;  // its entry in the table that a fatal signal clears
    bool FHidden = false;
    bool FMarked = false;  // Windows: the system deletes the file when its handle closes
    std::vector<std::uint8_t> FBuffer;
    std::size_t FUsed = 0;
};

}  // namespace bowmend
