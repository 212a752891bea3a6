// The tagged memory zone the network code allocates from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// The blocks of one tag, newest first, as the addresses Z_Malloc returned;
// ends the program if the tag's list is not consistently linked both ways.
std::vector<void *> Z_TagBlocks(int tag);

// The heap allocation the zone uses (malloc by default); a test puts
// a failing one in place to reach the purge path. Null restores malloc.
using z_heap_alloc_t = void *(*)(std::size_t size);
void Z_SetHeapAllocator(z_heap_alloc_t alloc);
