// A millisecond clock that reads 0 on its first call.
#include "base/i_timer.h"

#include "platform/platform_system.h"

namespace {

i_tick_source_t tick_source = PLAT_GetTicks;
bool started = false;
std::uint32_t base_ticks = 0;

} // namespace

void I_SetTickSource(i_tick_source_t source) {
    tick_source = source != nullptr ? source : PLAT_GetTicks;
    started = false;
}

std::uint32_t I_ClockMS() {
    std::uint32_t now = tick_source();
    // A flag, not a zero base, marks the start: a first reading of 0 ticks
    // must not restart the clock on the next call.
    if (!started) {
        started = true;
        base_ticks = now;
        return 0;
    }
    // Unsigned difference: stays right across the wrap of the tick count.
    return now - base_ticks;
}
