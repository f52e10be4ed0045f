// The busy state: idle priority given back, and the event queue looked at once a tick.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

#include "platform/Busy.h"

namespace bowmend {
namespace {

#ifdef _WIN32
int Priority() { return static_cast<int>(GetPriorityClass(GetCurrentProcess())); }
constexpr int Idle = IDLE_PRIORITY_CLASS;
#else
// Reads the scheduling policy of the calling thread, not its nice value.
int Priority() { return sched_getscheduler(0); }
constexpr int Idle = SCHED_IDLE;
#endif

TEST(Busy, IdlePriorityIsGivenBack) {
    // Returning 0 means nothing was changed, and RestorePriority takes that same 0 as nothing to
    // undo.
    EXPECT_EQ(SetIdlePriority(false), 0u);
    const int before = Priority();
    {
        TIdlePriorityScope idle(true);
        EXPECT_EQ(Priority(), Idle);
    }
    EXPECT_EQ(Priority(), before);
    RestorePriority(0);  // nothing to give back
    EXPECT_EQ(Priority(), before);
}

TEST(Busy, PeeksAtMostOncePerTick) {
    int peeks = 0;
    SetMessagePeekHook([&] { ++peeks; });
    const std::uint32_t start = TickCount();
    // Waits for a fresh tick, so that a peek made earlier in the process cannot use up this one's
    // turn.
    while (TickCount() == start) {
    }
    PumpMessagesOnTick();
    const int afterFirst = peeks;
    const std::uint32_t tick = TickCount();
    for (int i = 0; i < 1000 && TickCount() == tick; ++i) PumpMessagesOnTick();
    EXPECT_GE(afterFirst, 1);
    // The tick may move on just as a call is made, so one further peek is allowed.
    EXPECT_LE(peeks - afterFirst, 1);
    // The hook refers to the local counter and must be removed before the test returns.
    SetMessagePeekHook({});
}

}  // namespace
}  // namespace bowmend
