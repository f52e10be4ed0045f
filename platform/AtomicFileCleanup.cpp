#include "AtomicFileCleanup.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <random>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace bowmend::atomicfile {

namespace {

#ifdef _WIN32
// Whole paths, in UTF-16 for the wide calls that reach every name.
using TNameChar = wchar_t;
constexpr std::size_t NameSize = 2 * MAX_PATH;
constexpr int FatalSignals[] = {SIGINT, SIGTERM, SIGBREAK};
long ProcessId() { return _getpid(); }
#else
using TNameChar = char;
constexpr std::size_t NameSize = 32;
constexpr int FatalSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
long ProcessId() { return ::getpid(); }
#endif

// Plain data and lock-free atomics only: the signal handler reads the table as it is.
enum : int { Free, Filling, Ready };
struct TSlot {
    std::atomic<int> State{Free};
    long Owner = 0;  // a forked child must not remove its parent's files
    int Folder = -1;
    bool IsFolder = false;  // a folder of temporary files, emptied and removed
    TNameChar Name[NameSize] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int SlotCount = 64;
TSlot Table[SlotCount];

#ifndef _WIN32
void RemoveFolder(int folder, const char* name) {
    const int handle = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) return;
    EmptyFolder(handle);
    ::close(handle);
    ::unlinkat(folder, name, AT_REMOVEDIR);
}
#endif

void RemoveFiles() {
    const long self = ProcessId();
    for (auto& slot : Table) {
        if (slot.State.load(std::memory_order_acquire) != Ready || slot.Owner != self) continue;
#ifdef _WIN32
        DeleteFileW(slot.Name);
#else
        if (slot.IsFolder)
            RemoveFolder(slot.Folder, slot.Name);
        else
            ::unlinkat(slot.Folder, slot.Name, 0);
#endif
    }
}

// Runs with the default action back in place and the signal unblocked, so raising it
// again ends the process as if nothing had caught it.
void RemoveFilesAndEnd(int signal) {
    RemoveFiles();
#ifdef _WIN32
    std::signal(signal, SIG_DFL);
#endif
    std::raise(signal);
}

void InstallHandler(int signal) {
#ifdef _WIN32
    const auto old = std::signal(signal, RemoveFilesAndEnd);
    if (old != SIG_DFL && old != SIG_ERR) std::signal(signal, old);
#else
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) ||
        old.sa_handler != SIG_DFL)
        return;
    struct sigaction ours {};
    ours.sa_handler = RemoveFilesAndEnd;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(signal, &ours, nullptr);
#endif
}

std::uint64_t RandomBits() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t bits =
        counter.fetch_add(0x9E3779B97F4A7C15u) ^ static_cast<std::uint64_t>(ProcessId()) << 40 ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        bits ^= std::uint64_t{device()} << 32 ^ device();
    } catch (...) {
    }
    return bits;
}

int Record(int folder, const std::string& name, bool isFolder) noexcept {
    // Checked each time: the program may have put a default action back since.
    for (int signal : FatalSignals) InstallHandler(signal);
#ifdef _WIN32
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    if (length <= 0 || static_cast<std::size_t>(length) >= NameSize) return -1;
#else
    if (name.size() >= NameSize) return -1;
#endif
    for (int i = 0; i < SlotCount; ++i) {
        auto& slot = Table[i];
        int expected = Free;
        if (!slot.State.compare_exchange_strong(expected, Filling)) continue;
        slot.Owner = ProcessId();
        slot.Folder = folder;
        slot.IsFolder = isFolder;
#ifdef _WIN32
        MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), slot.Name,
                            length);
        slot.Name[length] = L'\0';
#else
        std::memcpy(slot.Name, name.c_str(), name.size() + 1);
#endif
        slot.State.store(Ready, std::memory_order_release);
        return i;
    }
    return -1;
}

}  // namespace

std::string TemporaryName() {
    static constexpr char Digits[] = "abcdefghijklmnopqrstuvwxyz234567";
    std::string name = "bowmend-";
    auto bits = RandomBits();
    for (int i = 0; i < 10; ++i, bits >>= 5) name += Digits[bits & 31];
    return name + ".tmp";
}

bool IsTemporaryName(const std::string& name) {
    const std::size_t start = name.starts_with('.') ? 1 : 0;
    const std::string stem = "bowmend-", end = ".tmp";
    return name.size() == start + stem.size() + 10 + end.size() &&
           name.compare(start, stem.size(), stem) == 0 && name.ends_with(end);
}

int Register(int folder, const std::string& name) noexcept { return Record(folder, name, false); }

#ifndef _WIN32
int RegisterFolder(int folder, const std::string& name) noexcept {
    return Record(folder, name, true);
}

void EmptyFolder(int handle) noexcept {
    // Removing while listing may hide entries from the listing: listed again from the
    // start until a pass removes nothing.
    for (bool removed = true; removed;) {
        removed = false;
        ::lseek(handle, 0, SEEK_SET);
#ifdef __linux__
        alignas(dirent64) char buffer[4096];
        for (long n; (n = ::getdents64(handle, buffer, sizeof buffer)) > 0;)
            for (long at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                removed |= ::unlinkat(handle, entry->d_name, 0) == 0;
            }
#else
        // Elsewhere the listing takes memory: not for a signal handler.
        DIR* listing = ::fdopendir(::dup(handle));
        if (!listing) return;
        while (const dirent* entry = ::readdir(listing))
            removed |= ::unlinkat(handle, entry->d_name, 0) == 0;
        ::closedir(listing);
#endif
    }
}
#endif

void Unregister(int slot) noexcept {
    if (slot >= 0 && slot < SlotCount) Table[slot].State.store(Free, std::memory_order_release);
}

}  // namespace bowmend::atomicfile
