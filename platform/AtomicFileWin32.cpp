// The temporary file on Windows: a short name beside the target, opened so that the
// signal handler may delete it while it is still open. Built only on Windows.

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

std::string Reason(DWORD error) {
    char text[512] = {};
    const DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text, sizeof text, nullptr);
    std::string reason(text, size);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return reason;
}

}  // namespace

void TAtomicFileWriter::Open() {
    const auto cut = FFileName.find_last_of("/\\:");
    const std::string folder = cut == std::string::npos ? "" : FFileName.substr(0, cut + 1);
    FTargetName = FFileName.substr(folder.size());
    const auto cannot = [&](const std::string& reason) {
        throw EFCreateError("Cannot create file \"" + FFileName + "\". " + reason);
    };
    if (FTargetName.empty()) cannot(std::strerror(EISDIR));
    // Only a regular file is replaced: a folder or a device at the name stays.
    if (const std::string what = NonFileAt(FFileName); !what.empty())
        cannot(what == "a folder"
                   ? std::string(std::strerror(EISDIR))
                   : "It is " + what + ", not a regular file, and is never replaced");

    FHidden = false;
    for (int attempt = 1; FHandle < 0; ++attempt) {
        FTempName = folder + atomicfile::TemporaryName();
        FSlot = atomicfile::Register(-1, FTempName);
        const HANDLE file =
            CreateFileA(FTempName.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            FHandle = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
            if (FHandle >= 0) break;
            CloseHandle(file);
            DeleteFileA(FTempName.c_str());
        }
        const DWORD error = GetLastError();
        atomicfile::Unregister(std::exchange(FSlot, -1));
        FTempName.clear();
        if (error != ERROR_FILE_EXISTS || attempt == NameAttempts) cannot(Reason(error));
    }
}

std::string TAtomicFileWriter::NameForLibraries() const { return FTempName; }

void TAtomicFileWriter::Commit() {
    FlushBuffer();
    if (_commit(FHandle) != 0) Fail(errno);
    if (_close(std::exchange(FHandle, -1)) != 0) Fail(errno);
    if (const std::string what = NonFileAt(FFileName); !what.empty()) {
        Discard();
        throw EWriteError("Error writing file \"" + FFileName + "\". It is now " + what +
                          ", not a regular file, and is never replaced");
    }
    if (!MoveFileExA(FTempName.c_str(), FFileName.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        Discard();
        throw EWriteError("Error writing file \"" + FFileName + "\". " + Reason(error));
    }
    FTempName.clear();
    Discard();
}

void TAtomicFileWriter::Fail(int error) {
    Discard();
    throw EWriteError("Error writing file \"" + FFileName + "\". " + std::strerror(error));
}

void TAtomicFileWriter::Discard() noexcept {
    if (FHandle >= 0) _close(std::exchange(FHandle, -1));
    if (!FTempName.empty()) DeleteFileA(FTempName.c_str());
    FTempName.clear();
    atomicfile::Unregister(std::exchange(FSlot, -1));
}

}  // namespace bowmend
