/*
 * Tests the mus_pool allocator. Forty aligned allocations of growing size are checked and then
 * freed, and a second free of the same block reports 0. Blocks taken with the last argument 1 are
 * freed by rollback unless commit came first. Destroy refuses while blocks remain and succeeds
 * after free_all. Alignment 3, size SIZE_MAX and a null pool are refused.
 */
#include "music/mus_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(MusPool, AlignsAndChainsBeyondOneBlock) {
    mus_pool* p = mus_pool_create();
    ASSERT_NE(p, nullptr);
    std::vector<void*> blocks;
    for (int i = 0; i < 40; i++) {
        void* b = mus_pool_alloc(p, 10 + i, 64, 0);
        ASSERT_NE(b, nullptr);
        // Every block must start on the requested 64-byte boundary, whatever its size.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
        blocks.push_back(b);
    }
    for (void* b : blocks)
        EXPECT_EQ(mus_pool_free(p, b), 1);
    EXPECT_EQ(mus_pool_free(p, blocks[0]), 0); // already freed
    EXPECT_EQ(mus_pool_destroy(p), 1);
}

TEST(MusPool, RollbackFreesOnlyTemporaryBlocksAndCommitKeepsThem) {
    mus_pool* p = mus_pool_create();
    void* kept = mus_pool_alloc(p, 8, 8, 0);
    void* temp = mus_pool_alloc(p, 8, 8, 1);
    mus_pool_rollback(p);
    // temp was freed by rollback, so freeing it again reports 0; kept, taken with flag 0,
    // survives.
    EXPECT_EQ(mus_pool_free(p, temp), 0);
    void* committed = mus_pool_alloc(p, 8, 8, 1);
    mus_pool_commit(p);
    // After commit, rollback leaves committed alone, so it still frees with result 1.
    mus_pool_rollback(p);
    EXPECT_EQ(mus_pool_free(p, committed), 1);
    EXPECT_EQ(mus_pool_free(p, kept), 1);
    EXPECT_EQ(mus_pool_destroy(p), 1);
}

TEST(MusPool, DestroyRefusesWhileBlocksRemain) {
    mus_pool* p = mus_pool_create();
    void* b = mus_pool_alloc(p, 100, 16, 0);
    EXPECT_EQ(mus_pool_destroy(p), 0);
    EXPECT_EQ(mus_pool_free(p, b), 1); // the pool is still there
    mus_pool_alloc(p, 1, 1, 0);
    mus_pool_alloc(p, 1, 1, 1);
    // free_all releases both the ordinary and the temporary block, which lets destroy succeed.
    mus_pool_free_all(p);
    EXPECT_EQ(mus_pool_destroy(p), 1);
}

TEST(MusPool, RejectsBadAlignmentAndSizes) {
    mus_pool* p = mus_pool_create();
    EXPECT_EQ(mus_pool_alloc(p, 8, 3, 0), nullptr);
    EXPECT_EQ(mus_pool_alloc(p, SIZE_MAX, 16, 0), nullptr);
    EXPECT_EQ(mus_pool_alloc(nullptr, 8, 8, 0), nullptr);
    EXPECT_EQ(mus_pool_destroy(p), 1);
}
