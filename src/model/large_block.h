// Memory for the model's large tables. A fresh page costs the kernel a fault and a zero fill on
// first touch, which for tables of many megabytes takes longer than filling them. Tables from
// 64 KB on therefore live in mappings of their own that are kept, once freed, for the next
// conversion in the process (which finds their pages present); blocks of 2 MB and more are also
// aligned to 2 MB and offered huge pages, so a 16 MB grid needs a handful of faults instead of
// four thousand.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

/// Allocations from this size on are mapped blocks.
inline constexpr std::size_t kMappedBlock = std::size_t{64} << 10;
/// Mapped blocks from this size on are aligned to it and offered huge pages.
inline constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

/// A block at least bytes long (at least kMappedBlock), page-aligned, and aligned to kLargeBlock
/// from that size on. Its contents are undefined (fresh, or a block freed before); null when the
/// system has no room. A freed block is kept for reuse while the kept blocks stay under a bound;
/// past it, its memory goes back to the system.
void* allocate_large_block(std::size_t bytes) noexcept;
/// Releases a block from allocate_large_block of the same size.
void free_large_block(void* block, std::size_t bytes) noexcept;

/// The standard allocator's behaviour, except that large allocations come from
/// allocate_large_block.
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
    static constexpr bool on_heap(std::size_t bytes) { return bytes < kMappedBlock; }
};

/// A vector whose storage, once large, lives in kept mappings (huge pages from 2 MB on).
template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

/// The same allocator, except that elements made without a value (resize) are left as they
/// come: for a buffer whose every element the caller sets before reading it.
template <class T>
class LargeBufferAllocator : public LargeBlockAllocator<T> {
public:
    LargeBufferAllocator() = default;
    template <class U>
    LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

/// A LargeVector whose resize leaves new elements unset.
template <class T>
using LargeBuffer = std::vector<T, LargeBufferAllocator<T>>;
