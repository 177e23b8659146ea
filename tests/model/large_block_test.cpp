// Large blocks: aligned for huge pages, reused once freed, and a vector keeps its contents as it
// grows from the heap into large blocks and back.
#include "model/large_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

namespace {

constexpr std::size_t kQuarterOfTheBound = std::size_t{32} << 20;

// The resident size of this process, in bytes.
std::size_t resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * 4096 : 0;
}

// count blocks of bytes each, every one written to from its start over `touched` bytes.
std::vector<void*> touched_blocks(int count, std::size_t bytes, std::size_t touched) {
    std::vector<void*> blocks;
    for (int i = 0; i < count; ++i) {
        void* block = allocate_large_block(bytes);
        if (block == nullptr) break;
        std::memset(block, i, touched);
        blocks.push_back(block);
    }
    return blocks;
}

}  // namespace

TEST(large_block, blocks_freed_past_the_cache_bound_are_released_and_allocation_still_works) {
    // Five blocks of a quarter of the bound: freeing them all gives at least one back to the
    // system (seen as a drop of at least half a block, whatever else the process touches
    // meanwhile), and five requests after that get five different blocks again.
    std::vector<void*> blocks = touched_blocks(5, kQuarterOfTheBound, kQuarterOfTheBound);
    ASSERT_EQ(blocks.size(), 5u);
    const std::size_t before = resident_bytes();
    for (void* b : blocks) free_large_block(b, kQuarterOfTheBound);
    ASSERT_NE(before, 0u);
    EXPECT_LE(resident_bytes() + kQuarterOfTheBound / 2, before);

    blocks = touched_blocks(5, kQuarterOfTheBound, kQuarterOfTheBound);
    ASSERT_EQ(blocks.size(), 5u);
    std::vector<void*> distinct = blocks;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (void* b : blocks) free_large_block(b, kQuarterOfTheBound);
}

TEST(large_block, a_size_beyond_any_mapping_gives_null) {
    EXPECT_EQ(allocate_large_block(SIZE_MAX - 1), nullptr);
    EXPECT_THROW(LargeBlockAllocator<std::uint64_t>().allocate(SIZE_MAX / 4), std::bad_alloc);
    EXPECT_THROW(LargeBlockAllocator<char>().allocate(std::size_t{1} << 60), std::bad_alloc);
}

TEST(large_block, the_blocks_freed_last_are_the_ones_kept) {
    // Five blocks of a quarter of the bound each, freed in turn: the first one freed makes room
    // for the last, and the next four requests get the other four back.
    constexpr std::size_t kBytes = kQuarterOfTheBound;
    const std::vector<void*> blocks = touched_blocks(5, kBytes, kLargeBlock);
    ASSERT_EQ(blocks.size(), 5u);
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
