// A millisecond clock that reads 0 on its first call.
#pragma once

#include <cstdint>

std::uint32_t I_ClockMS();
