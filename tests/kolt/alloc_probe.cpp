// Replaces the global operator new and delete of the KOLT test program with versions that note
// the largest size asked for.
#include "alloc_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> largest_size{0};

void* allocate(std::size_t size) {
    std::size_t seen = largest_size.load(std::memory_order_relaxed);
    while (size > seen && !largest_size.compare_exchange_weak(seen, size)) {
    }
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

}  // namespace

namespace alloc_probe {

void reset() {
    largest_size.store(0);
}
std::size_t largest() {
    return largest_size.load();
}

}  // namespace alloc_probe

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
