// Large blocks on Windows: virtual memory of their own, aligned to 2 MB from that size on. A freed
// block goes back to the system at once (Windows hands out fresh pages at a lower cost than a
// kept block would save here).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

#include "model/large_block.h"

namespace {

constexpr std::size_t kPage = 4096;
// Tries at reserving an aligned run, which another thread can take between the look for a free
// run and its reservation.
constexpr int kAlignedAttempts = 8;

// The length of a block: whole pages, and whole 2 MB runs for a large block.
std::size_t block_length(std::size_t bytes) {
    const std::size_t unit = bytes >= kLargeBlock ? kLargeBlock : kPage;
    return (bytes + unit - 1) & ~(unit - 1);
}

void* commit(void* at, std::size_t length) {
    return ::VirtualAlloc(at, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// A block of length bytes at an address aligned to kLargeBlock: a free run one block longer is
// looked for, released, and its aligned part taken.
void* commit_aligned(std::size_t length) {
    for (int attempt = 0; attempt < kAlignedAttempts; ++attempt) {
        void* raw = ::VirtualAlloc(nullptr, length + kLargeBlock, MEM_RESERVE, PAGE_NOACCESS);
        if (raw == nullptr)
            return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kLargeBlock - 1) & ~std::uintptr_t{kLargeBlock - 1};
        ::VirtualFree(raw, 0, MEM_RELEASE);
        if (void* block = commit(reinterpret_cast<void*>(aligned), length))
            return block;
    }
    return nullptr;
}

}  // namespace

void* allocate_large_block(std::size_t bytes) noexcept {
    if (bytes > SIZE_MAX - 2 * kLargeBlock)
        return nullptr;
    const std::size_t length = block_length(bytes);
    return length >= kLargeBlock ? commit_aligned(length) : commit(nullptr, length);
}

void free_large_block(void* block, std::size_t /*bytes*/) noexcept {
    if (block != nullptr)
        ::VirtualFree(block, 0, MEM_RELEASE);
}
