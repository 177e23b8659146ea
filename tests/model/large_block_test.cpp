// Large blocks: aligned for huge pages, zero-filled, and a vector keeps its contents as it grows
// from the heap into large blocks and back.
#include "model/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(large_block, is_aligned_zero_filled_and_writable_to_its_end) {
    for (const std::size_t bytes : {kLargeBlock, kLargeBlock + 1, 5 * kLargeBlock - 3}) {
        auto* block = static_cast<unsigned char*>(allocate_large_block(bytes));
        ASSERT_NE(block, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kLargeBlock, 0u) << bytes;
        EXPECT_EQ(block[0], 0) << bytes;
        EXPECT_EQ(block[bytes - 1], 0) << bytes;
        std::memset(block, 0x5A, bytes);
        free_large_block(block, bytes);
    }
}

TEST(large_block, a_size_beyond_any_mapping_gives_null) {
    EXPECT_EQ(allocate_large_block(SIZE_MAX - 1), nullptr);
    EXPECT_THROW(LargeBlockAllocator<std::uint64_t>().allocate(SIZE_MAX / 4), std::bad_alloc);
    EXPECT_THROW(LargeBlockAllocator<char>().allocate(std::size_t{1} << 60), std::bad_alloc);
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
