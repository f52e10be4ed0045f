/*
 * Switches the process to idle scheduling and back, and runs a caller's hook when the millisecond
 * tick has changed. SetIdlePriority returns the value that RestorePriority needs, 0 meaning
 * nothing to restore. The last tick is atomic, so repeated calls within one tick return without
 * taking the hook's lock.
 */
#include "Busy.h"

#include <atomic>
#include <chrono>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace bowmend {

namespace {

std::atomic<std::uint32_t> LastPeekTick{0};
std::mutex PeekLock;
std::function<void()> PeekHook;

#ifndef _WIN32
// A "class" here is a scheduling policy plus one, so that 0 still means "none".
void SetPolicyOfAllThreads(int policy) {
    // Linux schedules threads, not processes, so each one listed here is set in turn.
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return;
    const sched_param param{};
    while (const dirent* entry = readdir(tasks)) {
        const int tid = std::atoi(entry->d_name);
        // The entries "." and ".." turn into 0 and are skipped.
        if (tid > 0) sched_setscheduler(tid, policy, &param);
    }
    closedir(tasks);
}
#endif

}  // namespace

std::uint32_t SetIdlePriority(bool enable) {
    if (!enable) return 0;
#ifdef _WIN32
    const DWORD saved = GetPriorityClass(GetCurrentProcess());
    if (saved != 0) SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS);
    return saved;
#else
    const int policy = sched_getscheduler(0);
    if (policy < 0) return 0;
    SetPolicyOfAllThreads(SCHED_IDLE);
    // SCHED_OTHER, which is 0 on Linux, is returned as 1.
    return static_cast<std::uint32_t>(policy) + 1;
#endif
}

void RestorePriority(std::uint32_t priorityClass) {
    if (priorityClass == 0) return;
#ifdef _WIN32
    SetPriorityClass(GetCurrentProcess(), priorityClass);
#else
    SetPolicyOfAllThreads(static_cast<int>(priorityClass - 1));
#endif
}

std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps after about 49.7 days, which a test for equality tolerates.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetMessagePeekHook(std::function<void()> peek) {
    std::lock_guard guard(PeekLock);
    PeekHook = std::move(peek);
}

void PumpMessagesOnTick() {
    if (TickCount() == LastPeekTick.load()) return;
    {
        // Held while the hook runs, so the hook must not call SetMessagePeekHook.
        std::lock_guard guard(PeekLock);
        if (PeekHook) PeekHook();
    }
    LastPeekTick = TickCount();
}

}  // namespace bowmend
