// Large blocks: anonymous mappings aligned to 2 MB with a huge-page hint.
#include "model/large_block.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

std::size_t round_up(std::size_t bytes) { return (bytes + kLargeBlock - 1) & ~(kLargeBlock - 1); }

}  // namespace

void* allocate_large_block(std::size_t bytes) noexcept {
    if (bytes > SIZE_MAX - 2 * kLargeBlock) return nullptr;
    const std::size_t length = round_up(bytes);
    // Map one block more than needed, then give back the parts before and after the aligned run.
    const std::size_t padded = length + kLargeBlock;
    void* raw = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargeBlock - 1) & ~std::uintptr_t{kLargeBlock - 1};
    const std::size_t head = aligned - start;
    if (head > 0) ::munmap(raw, head);
    ::munmap(reinterpret_cast<void*>(aligned + length), kLargeBlock - head);
    void* block = reinterpret_cast<void*>(aligned);
    ::madvise(block, length, MADV_HUGEPAGE);  // a hint: without it, small pages serve
    return block;
}

void free_large_block(void* block, std::size_t bytes) noexcept {
    if (block != nullptr) ::munmap(block, round_up(bytes));
}
