#pragma once
// Miscellaneous helpers: waiting on the millisecond tick counter.

#include <cstdint>

// Blocks the calling thread until more than ms milliseconds have passed on the
// tick counter (a wait of 0 returns once the counter has moved). A wrap of the
// 32-bit counter during the wait is handled.
void lMisc_Wait(std::int32_t ms);

// As lMisc_Wait, but lets the user interface process its events on every pass,
// so callers must tolerate being re-entered.
void lMisc_WaitWithEvents(std::int32_t ms);

// Milliseconds from `start` to `now` on the wrapping 32-bit tick counter.
inline std::uint32_t lMisc_TicksElapsed(std::uint32_t start, std::uint32_t now)
{
    return now - start; // unsigned arithmetic adds 2^32 when the counter wrapped
}
