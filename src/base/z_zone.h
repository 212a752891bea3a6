// The tagged memory zone the network code allocates from.
#pragma once

#include <cstdint>

constexpr std::uint32_t ZONEID = 0x1D4A11;

// Tags 0 to 8 except 4; 7 and 8 are purgeable and need an owner; 8 is purged
// when the heap runs out.
enum {
    PU_STATIC = 1,
    PU_PURGELEVEL = 7,
    PU_CACHE = 8,
};

void *Z_Malloc(int size, int tag, void **user);
void Z_Free(void *ptr);
