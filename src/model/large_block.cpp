// Large blocks: anonymous mappings, aligned to 2 MB with a huge-page hint from that size on, kept
// for reuse once freed.
#include "model/large_block.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <mutex>

namespace {

constexpr std::size_t kPage = 4096;

// The mapped length of a block: whole pages, and whole 2 MB runs for a large block.
std::size_t block_length(std::size_t bytes) {
    const std::size_t unit = bytes >= kLargeBlock ? kLargeBlock : kPage;
    return (bytes + unit - 1) & ~(unit - 1);
}

// Freed blocks wait here for the next conversion in the process, which takes them with their
// pages already present: the kernel's fault and zeroing of fresh pages costs more than the work
// done in them. The cache holds a bounded amount, the blocks freed last: a run of conversions of
// one size of map finds every block it needs, and an idle program keeps little memory.
class BlockCache {
public:
    static constexpr std::size_t kMaxBytes = std::size_t{128} << 20;

    // A cached block of exactly length bytes, or else, for a large block, the smallest larger
    // large one cut to length (the cut pages go back to the system); null when there is none.
    void* take(std::size_t length) {
        const std::lock_guard lock(mutex_);
        const bool large = length >= kLargeBlock;
        std::size_t best = kSlots;
        for (std::size_t i = 0; i < kSlots; ++i) {
            const Entry& e = entries_[i];
            if (e.block == nullptr || e.length < length) continue;
            if (e.length != length && !large) continue;
            if (best == kSlots || e.length < entries_[best].length) best = i;
            if (e.length == length) break;
        }
        if (best == kSlots) return nullptr;
        Entry taken = entries_[best];
        entries_[best] = Entry{};
        cached_ -= taken.length;
        if (taken.length > length)
            ::munmap(static_cast<char*>(taken.block) + length, taken.length - length);
        return taken.block;
    }

    // Keeps a freed block, giving the blocks kept longest back to the system as far as needed
    // to stay under the bound; false when the block alone is over it (the caller unmaps it).
    bool keep(void* block, std::size_t length) {
        if (length > kMaxBytes) return false;
        const std::lock_guard lock(mutex_);
        for (;;) {
            Entry* free_slot = nullptr;
            Entry* oldest = nullptr;
            for (Entry& e : entries_) {
                if (e.block == nullptr) {
                    if (free_slot == nullptr) free_slot = &e;
                } else if (oldest == nullptr || e.freed < oldest->freed) {
                    oldest = &e;
                }
            }
            if (free_slot != nullptr && length <= kMaxBytes - cached_) {
                *free_slot = Entry{block, length, ++freed_};
                cached_ += length;
                return true;
            }
            // No slot or no room: some block is kept, and the oldest goes.
            ::munmap(oldest->block, oldest->length);
            cached_ -= oldest->length;
            *oldest = Entry{};
        }
    }

private:
    struct Entry {
        void* block = nullptr;
        std::size_t length = 0;
        std::uint64_t freed = 0;  // when it was kept, in keep calls
    };
    // A conversion frees a few blocks per table, one for each size the table grew through.
    static constexpr std::size_t kSlots = 64;

    std::mutex mutex_;
    std::array<Entry, kSlots> entries_{};
    std::size_t cached_ = 0;
    std::uint64_t freed_ = 0;
};

BlockCache& block_cache() {
    static BlockCache cache;
    return cache;
}

void* map_block(std::size_t length) {
    if (length < kLargeBlock) {
        void* block =
            ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }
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

}  // namespace

void* allocate_large_block(std::size_t bytes) noexcept {
    if (bytes > SIZE_MAX - 2 * kLargeBlock) return nullptr;
    const std::size_t length = block_length(bytes);
    if (void* block = block_cache().take(length)) return block;
    return map_block(length);
}

void free_large_block(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    const std::size_t length = block_length(bytes);
    if (!block_cache().keep(block, length)) ::munmap(block, length);
}
