/*
 * Checks the wait helpers against a scripted interface service installed for each test. A plain
 * wait must last at least the requested time even when the tick counter wraps during it. Only
 * lMisc_WaitWithEvents may let the interface run event passes; lMisc_Wait must leave the pass
 * count unchanged. Elapsed ticks are counted across the wrap of an unsigned 32-bit value.
 */
#include "ScriptedUi.h"
#include "lMisc.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

long long elapsedMs(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(Wait, EndsAfterTheRequestedTimeAcrossTheCounterWrap)
{
    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scope(ui);
    // Place the counter 20 ms before it wraps, then wait 60 ms.
    ui.setTickOffset(0u - ui.tickCount() + 0xFFFFFFFFu - 20u);
    const auto start = Clock::now();
    lMisc_Wait(60);
    const auto took = elapsedMs(start);
    EXPECT_GE(took, 60);
    EXPECT_LT(took, 1000);
}

TEST(Wait, WithEventsLetsTheInterfaceRunOnEveryPass)
{
    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scope(ui);
    const auto start = Clock::now();
    lMisc_WaitWithEvents(30);
    EXPECT_GE(elapsedMs(start), 30);
    EXPECT_GT(ui.eventPasses(), 0);

    const int before = ui.eventPasses();
    lMisc_Wait(5);
    EXPECT_EQ(ui.eventPasses(), before);
}

TEST(Wait, ElapsedTicksWrap)
{
    // 0xFFFFFFF0 is 16 ticks before the wrap and 0x10 is 16 after it, so the elapsed count is
    // 0x20.
    EXPECT_EQ(lMisc_TicksElapsed(0xFFFFFFF0u, 0x10u), 0x20u);
    EXPECT_EQ(lMisc_TicksElapsed(100u, 250u), 150u);
}

} // namespace
