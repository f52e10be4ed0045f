// The temporary file on Windows: a short name beside the target, written through a
// handle that marks it for deletion until Commit, so that the system removes it
// however the process ends, even when it is killed. Where the file system cannot mark
// it, it is kept in the table that Ctrl+C and Ctrl+Break clear. Commit clears the mark
// and renames it over the target in one step (MoveFileExW). Names are UTF-8 and reach
// the system through its wide calls. Built only on Windows.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "AtomicFile.h"
#include "AtomicFileCleanup.h"
#include "Exceptions.h"
#include "FileExists.h"

namespace bowmend {

namespace {

constexpr int NameAttempts = 100;
// The longest name a component may have on NTFS and FAT, in UTF-16 units.
constexpr std::size_t LongestName = 255;

std::wstring Wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), size);
    return wide;
}

// The system's own words for an error, as UTF-8.
std::string Reason(DWORD error) {
    wchar_t text[512] = {};
    DWORD size = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, text, sizeof text / sizeof *text, nullptr);
    while (size > 0 &&
           (text[size - 1] == L'\n' || text[size - 1] == L'\r' || text[size - 1] == L' '))
        --size;
    if (size == 0) return "Windows error " + std::to_string(error);
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
    std::string reason(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), reason.data(), bytes, nullptr,
                        nullptr);
    return reason;
}

// The C library's number for the errors every system has, so that the messages read
// as they do elsewhere; 0 for the rest, which the system's own words describe.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return 0;
    }
}

std::string Why(DWORD error) {
    const int number = ErrnoOf(error);
    return number != 0 ? std::strerror(number) : Reason(error);
}

TErrorKind KindOfError(DWORD error) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return TErrorKind::Permission;
    return KindOfErrno(ErrnoOf(error), TErrorKind::Output);
}

// Whether the system is to delete the open file when its last handle closes.
bool MarkForDeletion(HANDLE file, bool deletion) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = deletion ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0;
}

}  // namespace

void TAtomicFileWriter::Open() {
    const auto cut = FFileName.find_last_of("/\\:");
    FFolderName = cut == std::string::npos ? "" : FFileName.substr(0, cut + 1);
    FTargetName = FFileName.substr(FFolderName.size());
    const auto cannot = [&](const std::string& reason, TErrorKind kind) {
        throw EFCreateError("Cannot create file \"" + FFileName + "\". " + reason, kind);
    };
    const auto refused = [&](DWORD error) { cannot(Why(error), KindOfError(error)); };
    if (FTargetName.empty() || FTargetName == "." || FTargetName == "..")
        cannot(std::strerror(EISDIR), TErrorKind::Output);
    const std::wstring target = Wide(FFileName);
    if (target.empty()) refused(ERROR_NO_UNICODE_TRANSLATION);
    if (Wide(FTargetName).size() > LongestName) refused(ERROR_FILENAME_EXCED_RANGE);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            cannot(std::strerror(EISDIR), TErrorKind::Output);
        // The rename would be refused after all the work: a read-only file stays as it is.
        if (attributes & FILE_ATTRIBUTE_READONLY) refused(ERROR_ACCESS_DENIED);
    }
    // Only a regular file is replaced: a folder or a device at the name stays.
    if (const std::string what = NonFileAt(FFileName); !what.empty())
        cannot(what == "a folder" ? std::string(std::strerror(EISDIR))
                                  : "It is " + what + ", not a regular file, and is never replaced",
               TErrorKind::Output);

    FHidden = false;
    for (int attempt = 1; FHandle < 0; ++attempt) {
        FTempName = FFolderName + atomicfile::TemporaryName();
        const HANDLE file =
            CreateFileW(Wide(FTempName).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            FTempName.clear();
            if (error != ERROR_FILE_EXISTS || attempt == NameAttempts) refused(error);
            continue;
        }
        FMarked = MarkForDeletion(file, true);
        if (!FMarked) FSlot = atomicfile::Register(-1, FTempName);
        FHandle = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
        if (FHandle < 0) {
            const DWORD error = ERROR_TOO_MANY_OPEN_FILES;
            if (!FMarked) DeleteFileW(Wide(FTempName).c_str());
            CloseHandle(file);
            FTempName.clear();
            refused(error);
        }
    }
}

std::string TAtomicFileWriter::NameForLibraries() const { return FTempName; }

void TAtomicFileWriter::Commit() {
    FlushBuffer();
    if (_commit(FHandle) != 0) Fail(errno);
    const auto failed = [&](DWORD error) {
        Discard();
        throw EWriteError("Error writing file \"" + FFileName + "\". " + Why(error),
                          KindOfError(error));
    };
    if (FMarked) {
        // From here until the rename the file has a name that only the table guards.
        FSlot = atomicfile::Register(-1, FTempName);
        if (!MarkForDeletion(reinterpret_cast<HANDLE>(_get_osfhandle(FHandle)), false))
            failed(GetLastError());
        FMarked = false;
    }
    if (_close(std::exchange(FHandle, -1)) != 0) Fail(errno);
    if (const std::string what = NonFileAt(FFileName); !what.empty()) {
        Discard();
        throw EWriteError("Error writing file \"" + FFileName + "\". It is now " + what +
                              ", not a regular file, and is never replaced",
                          TErrorKind::Output);
    }
    if (!MoveFileExW(Wide(FTempName).c_str(), Wide(FFileName).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failed(GetLastError());
    FTempName.clear();
    Discard();
}

void TAtomicFileWriter::Fail(int error) {
    Discard();
    throw EWriteError("Error writing file \"" + FFileName + "\". " + std::strerror(error));
}

void TAtomicFileWriter::Discard() noexcept {
    // A file marked for deletion goes with its handle.
    if (FHandle >= 0) _close(std::exchange(FHandle, -1));
    if (!FTempName.empty() && !FMarked) DeleteFileW(Wide(FTempName).c_str());
    FTempName.clear();
    FMarked = false;
    atomicfile::Unregister(std::exchange(FSlot, -1));
}

}  // namespace bowmend
