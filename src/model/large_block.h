// Memory for the model's large tables. A fresh 4 KB page costs a fault on first touch, which for
// tables of many megabytes takes longer than filling them; blocks of 2 MB and more are therefore
// aligned to 2 MB and offered huge pages, so a 16 MB grid needs a handful of faults instead of
// four thousand.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

/// Allocations from this size on are large blocks.
inline constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

/// A zero-filled block of its own mapping, at least bytes long (at least kLargeBlock) and aligned
/// to kLargeBlock; null when the system has no room. Its memory goes back to the system when it
/// is freed.
void* allocate_large_block(std::size_t bytes) noexcept;
/// Releases a block from allocate_large_block of the same size.
void free_large_block(void* block, std::size_t bytes) noexcept;

/// The standard allocator's behaviour, except that large blocks come from allocate_large_block.
template <class T>
class LargeBlockAllocator {
public:
    using value_type = T;

    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (!on_heap(bytes)) {
            if (void* block = allocate_large_block(bytes)) return static_cast<T*>(block);
            throw std::bad_alloc();
        }
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (!on_heap(bytes)) {
            free_large_block(p, bytes);
        } else {
            ::operator delete(p);
        }
    }

    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }

private:
    static constexpr bool on_heap(std::size_t bytes) { return bytes < kLargeBlock; }
};

/// A vector whose storage, once large, lives in huge pages.
template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;
