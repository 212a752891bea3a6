// The tagged memory zone: heap blocks with a checked header, kept in one
// doubly linked list per tag so that purgeable blocks can be dropped when the
// heap runs out.
#include "base/z_zone.h"

#include <cstdlib>

#include "base/i_system.h"

namespace {

constexpr int kNumTags = 9;
constexpr int kUnusedTag = 4;
constexpr int kFirstPurgeTag = PU_PURGELEVEL;

// Aligned like malloc's own blocks so the bytes after it suit any type.
struct alignas(alignof(std::max_align_t)) memblock_t {
    std::uint32_t id;
    std::int32_t tag;
    std::int32_t size;
    void **user;
    memblock_t *next; // newer block of the same tag
    memblock_t *prev; // older block of the same tag
};

memblock_t *newest[kNumTags];

z_heap_alloc_t heap_alloc = std::malloc;

memblock_t *HeaderOf(void *ptr) {
    return static_cast<memblock_t *>(ptr) - 1;
}

void RemoveBlock(memblock_t *block) {
    if (block->next != nullptr) {
        if (block->next->prev != block) {
            I_Error("Z_RemoveBlock: Doubly-linked list corrupted!");
        }
        block->next->prev = block->prev;
    } else {
        newest[block->tag] = block->prev;
    }
    if (block->prev != nullptr) {
        if (block->prev->next != block) {
            I_Error("Z_RemoveBlock: Doubly-linked list corrupted!");
        }
        block->prev->next = block->next;
    }
}

// Frees cache blocks, oldest first, until `wanted` bytes were released or
// none is left. False when there was nothing to purge.
bool PurgeCache(std::size_t wanted) {
    if (newest[PU_CACHE] == nullptr) {
        return false;
    }
    memblock_t *oldest = newest[PU_CACHE];
    while (oldest->prev != nullptr) {
        oldest = oldest->prev;
    }
    std::size_t released = 0;
    while (oldest != nullptr && released < wanted) {
        memblock_t *newer = oldest->next;
        RemoveBlock(oldest);
        if (oldest->user != nullptr) {
            *oldest->user = nullptr;
        }
        released += static_cast<std::size_t>(oldest->size);
        std::free(oldest);
        oldest = newer;
    }
    return true;
}

} // namespace

void Z_SetHeapAllocator(z_heap_alloc_t alloc) {
    heap_alloc = alloc != nullptr ? alloc : std::malloc;
}

void *Z_Malloc(int size, int tag, void **user) {
    if (tag < 0 || tag >= kNumTags || tag == kUnusedTag) {
        I_Error("Z_Malloc: attempted to allocate a block with an invalid tag: %i", tag);
    }
    if (tag >= kFirstPurgeTag && user == nullptr) {
        I_Error("Z_Malloc: an owner is required for purgable blocks");
    }
    if (size < 0) {
        I_Error("Z_Malloc: failed on allocation of %i bytes", size);
    }

    const std::size_t wanted = static_cast<std::size_t>(size) + sizeof(memblock_t);
    void *raw = heap_alloc(wanted);
    while (raw == nullptr) {
        if (!PurgeCache(wanted)) {
            I_Error("Z_Malloc: failed on allocation of %i bytes", size);
        }
        raw = heap_alloc(wanted);
    }

    memblock_t *block = static_cast<memblock_t *>(raw);
    block->id = ZONEID;
    block->tag = tag;
    block->size = size;
    block->user = user;
    block->next = nullptr;
    block->prev = newest[tag];
    if (block->prev != nullptr) {
        block->prev->next = block;
    }
    newest[tag] = block;

    void *result = block + 1;
    if (user != nullptr) {
        *user = result;
    }
    return result;
}

void Z_Free(void *ptr) {
    // free(NULL) does nothing; neither does this.
    if (ptr == nullptr) {
        return;
    }
    memblock_t *block = HeaderOf(ptr);
    if (block->id != ZONEID) {
        I_Error("Z_Free: freed a pointer without ZONEID");
    }
    if (block->user != nullptr) {
        *block->user = nullptr;
    }
    RemoveBlock(block);
    // A stale pointer freed again now fails the check instead of corrupting
    // the lists.
    block->id = 0;
    std::free(block);
}

std::vector<void *> Z_TagBlocks(int tag) {
    std::vector<void *> blocks;
    if (tag < 0 || tag >= kNumTags) {
        return blocks;
    }
    memblock_t *newer = nullptr;
    for (memblock_t *block = newest[tag]; block != nullptr; block = block->prev) {
        if (block->id != ZONEID || block->tag != tag || block->next != newer) {
            I_Error("Z_RemoveBlock: Doubly-linked list corrupted!");
        }
        blocks.push_back(block + 1);
        newer = block;
    }
    return blocks;
}
