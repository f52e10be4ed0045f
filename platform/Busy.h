#pragma once
// The busy state of a long run: the process steps back to idle priority, and the
// event queue is looked at now and then without anything being taken from it.

#include <cstdint>
#include <functional>

namespace bowmend {

// Returns the priority class to give back to RestorePriority; 0 when nothing changed.
std::uint32_t SetIdlePriority(bool enable);
void RestorePriority(std::uint32_t priorityClass);

// Milliseconds from a monotonic clock, wrapping like the system's tick count.
std::uint32_t TickCount();

// Calls the peek hook at most once per change of the tick count.
void PumpMessagesOnTick();
// What a peek does: the window installs a look at its event queue that dispatches nothing.
void SetMessagePeekHook(std::function<void()> peek);

// Idle priority for the lifetime of the object, restored on every way out.
class TIdlePriorityScope {
public:
    explicit TIdlePriorityScope(bool enable) : FSaved(SetIdlePriority(enable)) {}
    ~TIdlePriorityScope() { RestorePriority(FSaved); }
    TIdlePriorityScope(const TIdlePriorityScope&) = delete;
    TIdlePriorityScope& operator=(const TIdlePriorityScope&) = delete;

private:
    std::uint32_t FSaved;
};

}  // namespace bowmend
