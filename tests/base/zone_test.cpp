// The tagged zone: tags, owners, list integrity and purging.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/z_zone.h"
#include "base_test_support.h"
#include "support/test_platform.h"

using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The allocator and the tag lists outlive a single test. Teardown restores only the allocator, so
// each test must free its blocks, or a later exact list comparison would find them.
class Zone : public ::testing::Test {
  protected:
    void SetUp() override { SetArgs({"prog", "-nogui"}); }
    void TearDown() override { Z_SetHeapAllocator(nullptr); }
};

TEST_F(Zone, RejectsInvalidTagsAndOwnerlessPurgeableBlocks) {
    // The valid tags are 0 to 3 and 5 to 8, so these values try the gap, the first number past the
    // end and a negative one.
    for (int tag : {4, 9, -1}) {
        EXPECT_EXIT(Z_Malloc(16, tag, nullptr), ExitedWithCode(qv_test::kFatalExitCode),
                    HasSubstr("Z_Malloc: attempted to allocate a block with an invalid tag: " +
                              std::to_string(tag) + "\n"))
            << tag;
    }
    // Purging sets the owner's pointer to null; without an owner, the holder of a purged block
    // could not learn that it is gone.
    for (int tag : {PU_PURGELEVEL, PU_CACHE}) {
        EXPECT_EXIT(Z_Malloc(16, tag, nullptr), ExitedWithCode(qv_test::kFatalExitCode),
                    HasSubstr("Z_Malloc: an owner is required for purgable blocks"))
            << tag;
    }
}

TEST_F(Zone, EveryValidTagAllocatesUsableAlignedBlocks) {
    for (int tag : {0, 1, 2, 3, 5, 6, 7, 8}) {
        void *owner = nullptr;
        void *block = Z_Malloc(100, tag, &owner);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(owner, block) << tag;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        // Filling all 100 bytes checks that the whole block is writable; the tag list and the free
        // that follow would suffer if it overlapped the zone's own data.
        std::memset(block, 0xAB, 100);
        EXPECT_THAT(Z_TagBlocks(tag), ElementsAre(block));
        Z_Free(block);
        EXPECT_EQ(owner, nullptr) << tag;
        EXPECT_THAT(Z_TagBlocks(tag), IsEmpty());
    }
    // A block of size zero is still a real block: it has an address of its own and must be freed.
    void *empty = Z_Malloc(0, PU_STATIC, nullptr);
    EXPECT_NE(empty, nullptr);
    Z_Free(empty);
    Z_Free(nullptr); // like free(NULL)
}

// The frees take a block from the middle (b), the head (c), the tail (a, once d is in front of it)
// and a list of one (d), so each way of relinking is tried. The block with tag 2 must stay
// untouched throughout.
TEST_F(Zone, FreeingKeepsTheRestOfTheListLinked) {
    void *a = Z_Malloc(8, PU_STATIC, nullptr);
    void *b = Z_Malloc(8, PU_STATIC, nullptr);
    void *c = Z_Malloc(8, PU_STATIC, nullptr);
    void *other = Z_Malloc(8, 2, nullptr);
    EXPECT_THAT(Z_TagBlocks(PU_STATIC), ElementsAre(c, b, a)); // newest first
    Z_Free(b);
    EXPECT_THAT(Z_TagBlocks(PU_STATIC), ElementsAre(c, a));
    Z_Free(c);
    EXPECT_THAT(Z_TagBlocks(PU_STATIC), ElementsAre(a));
    void *d = Z_Malloc(8, PU_STATIC, nullptr);
    EXPECT_THAT(Z_TagBlocks(PU_STATIC), ElementsAre(d, a));
    Z_Free(a);
    EXPECT_THAT(Z_TagBlocks(PU_STATIC), ElementsAre(d));
    Z_Free(d);
    EXPECT_THAT(Z_TagBlocks(PU_STATIC), IsEmpty());
    EXPECT_THAT(Z_TagBlocks(2), ElementsAre(other));
    Z_Free(other);
}

TEST_F(Zone, FreeingAForeignPointerIsFatal) {
    // The pointer lies in the middle of the array so that a header looked for in front of it is
    // still read from memory the test owns.
    alignas(std::max_align_t) unsigned char fake[256] = {};
    EXPECT_EXIT(Z_Free(fake + 128), ExitedWithCode(qv_test::kFatalExitCode),
                HasSubstr("Z_Free: freed a pointer without ZONEID"));
}

// Number of coming allocations to refuse. With 1, the first attempt fails and the retry after a
// purge reaches malloc.
int failures_left = 0;
void *FailingAlloc(std::size_t size) {
    if (failures_left > 0) {
        --failures_left;
        return nullptr;
    }
    return std::malloc(size);
}

TEST_F(Zone, OutOfMemoryPurgesCacheBlocksOldestFirst) {
    // The zone keeps the addresses of these variables and writes null through them when it purges,
    // so they must live as long as the blocks.
    void *oldest = nullptr, *middle = nullptr, *newest = nullptr;
    Z_Malloc(64, PU_CACHE, &oldest);
    Z_Malloc(64, PU_CACHE, &middle);
    Z_Malloc(64, PU_CACHE, &newest);
    void *keep_newest = newest;

    // One failure: the oldest block (64 bytes) covers a 16-byte request with
    // its header, so only it goes.
    failures_left = 1;
    Z_SetHeapAllocator(FailingAlloc);
    // The first attempt uses up the single failure, the purge frees the oldest block and clears
    // its owner, and the second attempt succeeds.
    void *block = Z_Malloc(16, PU_STATIC, nullptr);
    EXPECT_EQ(oldest, nullptr);
    EXPECT_NE(middle, nullptr);
    EXPECT_THAT(Z_TagBlocks(PU_CACHE), ElementsAre(newest, middle));

    // A request larger than all the cache empties it.
    failures_left = 1;
    // Two cached blocks of 64 bytes cannot cover 1000, so the purge runs until the list is empty.
    // The retry then succeeds because the failure count is already 0.
    void *big = Z_Malloc(1000, PU_STATIC, nullptr);
    EXPECT_EQ(middle, nullptr);
    EXPECT_EQ(newest, nullptr);
    EXPECT_THAT(Z_TagBlocks(PU_CACHE), IsEmpty());
    EXPECT_NE(keep_newest, nullptr);

    Z_Free(block);
    Z_Free(big);
}

TEST_F(Zone, OutOfMemoryWithNothingToPurgeIsFatal) {
    // The count and the allocator change only in the child. 1000 failures outlast the retries, so
    // the request never gets memory.
    EXPECT_EXIT(
        {
            failures_left = 1000;
            Z_SetHeapAllocator(FailingAlloc);
            Z_Malloc(1234, PU_STATIC, nullptr);
        },
        ExitedWithCode(qv_test::kFatalExitCode),
        HasSubstr("Z_Malloc: failed on allocation of 1234 bytes"));
    // Here one block can be purged first, yet the request still fails, and the message must name
    // the requested 1234 bytes.
    EXPECT_EXIT(
        {
            void *cached = nullptr;
            Z_Malloc(8, PU_CACHE, &cached);
            failures_left = 1000;
            Z_SetHeapAllocator(FailingAlloc);
            Z_Malloc(1234, PU_STATIC, nullptr);
        },
        ExitedWithCode(qv_test::kFatalExitCode),
        HasSubstr("Z_Malloc: failed on allocation of 1234 bytes"));
}

} // namespace
