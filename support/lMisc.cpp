#include "lMisc.h"

#include "UiService.h"

namespace {

void waitTicks(std::int32_t ms, bool withEvents)
{
    auto& ui = bw::ui::service();
    const std::uint32_t start = ui.tickCount();
    const std::int64_t limit = ms;
    for (;;) {
        if (withEvents)
            ui.processEvents();
        const std::uint32_t now = ui.tickCount();
        if (static_cast<std::int64_t>(lMisc_TicksElapsed(start, now)) > limit)
            return;
        ui.idle();
    }
}

} // namespace

void lMisc_Wait(std::int32_t ms)
{
    waitTicks(ms, false);
}

void lMisc_WaitWithEvents(std::int32_t ms)
{
    waitTicks(ms, true);
}
