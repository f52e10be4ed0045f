// The busy state: idle priority given back, and the event queue looked at once a tick.

#include <gtest/gtest.h>
#include <sched.h>

#include "platform/Busy.h"

namespace bowmend {
namespace {

TEST(Busy, IdlePriorityIsGivenBack) {
    EXPECT_EQ(SetIdlePriority(false), 0u);
    const int before = sched_getscheduler(0);
    {
        TIdlePriorityScope idle(true);
        EXPECT_EQ(sched_getscheduler(0), SCHED_IDLE);
    }
    EXPECT_EQ(sched_getscheduler(0), before);
    RestorePriority(0);  // nothing to give back
    EXPECT_EQ(sched_getscheduler(0), before);
}

TEST(Busy, PeeksAtMostOncePerTick) {
    int peeks = 0;
    SetMessagePeekHook([&] { ++peeks; });
    const std::uint32_t start = TickCount();
    while (TickCount() == start) {
    }
    PumpMessagesOnTick();
    const int afterFirst = peeks;
    const std::uint32_t tick = TickCount();
    for (int i = 0; i < 1000 && TickCount() == tick; ++i) PumpMessagesOnTick();
    EXPECT_GE(afterFirst, 1);
    EXPECT_LE(peeks - afterFirst, 1);
    SetMessagePeekHook({});
}

}  // namespace
}  // namespace bowmend
