// Large blocks: aligned for huge pages, reused once freed, and a vector keeps its contents as it
// grows from the heap into large blocks and back.
#include "model/large_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

TEST(large_block, is_aligned_and_writable_to_its_end) {
    for (const std::size_t bytes : {kLargeBlock, kLargeBlock + 1, 5 * kLargeBlock - 3}) {
        auto* block = static_cast<unsigned char*>(allocate_large_block(bytes));
        ASSERT_NE(block, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kLargeBlock, 0u) << bytes;
        std::memset(block, 0x5A, bytes);
        EXPECT_EQ(block[bytes - 1], 0x5A) << bytes;
        free_large_block(block, bytes);
    }
}

TEST(large_block, a_freed_block_serves_the_next_request_that_fits_it) {
    // Sizes no other test uses, since freed blocks outlive a test.
    // Same size: the very block comes back, its pages still present.
    void* first = allocate_large_block(7 * kLargeBlock);
    ASSERT_NE(first, nullptr);
    free_large_block(first, 7 * kLargeBlock);
    void* again = allocate_large_block(7 * kLargeBlock - 5);
    EXPECT_EQ(again, first);

    // A smaller request takes a larger cached block cut to size; the rest of it is unmapped, so
    // the next request of the old size cannot be served from it.
    free_large_block(again, 7 * kLargeBlock);
    auto* cut = static_cast<unsigned char*>(allocate_large_block(6 * kLargeBlock));
    EXPECT_EQ(cut, first);
    std::memset(cut, 1, 6 * kLargeBlock);
    auto* other = static_cast<unsigned char*>(allocate_large_block(7 * kLargeBlock));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, cut);
    std::memset(other, 2, 7 * kLargeBlock);
    EXPECT_EQ(cut[6 * kLargeBlock - 1], 1);
    free_large_block(other, 7 * kLargeBlock);
    free_large_block(cut, 6 * kLargeBlock);
}

TEST(large_block, blocks_freed_past_the_cache_bound_are_released_and_allocation_still_works) {
    // Far more than the cache keeps: the surplus goes back to the system at once.
    constexpr std::size_t kBytes = 16 * kLargeBlock;
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(allocate_large_block(kBytes));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), i, kBytes);
    }
    for (void* b : blocks) free_large_block(b, kBytes);
    for (int i = 0; i < 5; ++i) {
        blocks[static_cast<std::size_t>(i)] = allocate_large_block(kBytes);
        ASSERT_NE(blocks[static_cast<std::size_t>(i)], nullptr);
        std::memset(blocks[static_cast<std::size_t>(i)], 0x33, kBytes);
    }
    for (void* b : blocks) free_large_block(b, kBytes);
}

TEST(large_block, a_size_beyond_any_mapping_gives_null) {
    EXPECT_EQ(allocate_large_block(SIZE_MAX - 1), nullptr);
    EXPECT_THROW(LargeBlockAllocator<std::uint64_t>().allocate(SIZE_MAX / 4), std::bad_alloc);
    EXPECT_THROW(LargeBlockAllocator<char>().allocate(std::size_t{1} << 60), std::bad_alloc);
}

TEST(large_block, the_blocks_freed_last_are_the_ones_kept) {
    // Five blocks of a quarter of the bound each, freed in turn: the first one freed makes room
    // for the last, and the next four requests get the other four back.
    constexpr std::size_t kBytes = std::size_t{32} << 20;
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(allocate_large_block(kBytes));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), i, kLargeBlock);
    }
    for (void* b : blocks) free_large_block(b, kBytes);
    std::vector<void*> again;
    for (int i = 0; i < 4; ++i) again.push_back(allocate_large_block(kBytes));
    std::vector<void*> kept(blocks.begin() + 1, blocks.end());
    std::sort(kept.begin(), kept.end());
    std::vector<void*> got = again;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, kept);
    for (void* b : again) free_large_block(b, kBytes);
}

TEST(large_block, a_vector_keeps_its_contents_across_heap_and_large_blocks) {
    LargeVector<std::uint32_t> values;
    const std::size_t count = 3 * kLargeBlock / sizeof(std::uint32_t);
    for (std::size_t i = 0; i < count; ++i) values.push_back(static_cast<std::uint32_t>(i * 7));
    EXPECT_GE(values.capacity() * sizeof(std::uint32_t), kLargeBlock);
    for (std::size_t i = 0; i < count; i += 4099) ASSERT_EQ(values[i], i * 7) << i;
    EXPECT_EQ(values.back(), (count - 1) * 7);

    values.resize(10);
    values.shrink_to_fit();  // back onto the heap
    EXPECT_EQ(values[9], 63u);
    LargeVector<std::uint32_t> copy = values;
    EXPECT_EQ(copy, values);
}
