// A millisecond clock that reads 0 on its first call.
#pragma once

#include <cstdint>

std::uint32_t I_ClockMS();

// The tick source the clock reads (the system's millisecond tick count by
// default); tests install a fake one. Null restores the system's. Changing it
// restarts the clock.
using i_tick_source_t = std::uint32_t (*)();
void I_SetTickSource(i_tick_source_t source);
