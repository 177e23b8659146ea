// The programs allocate with mimalloc and ask it to back its memory with 2 MB pages.
//
// A conversion fills tens of megabytes of tables once and then writes them out. On 4 KB pages
// every page costs a fault the first time it is touched, and on virtual machines a fault costs
// several microseconds: thousands of them were a large part of a whole run. On 2 MB pages the
// large KOLT map takes about 160 faults instead of 4,400 and converts in 28 % less time; the
// worst-case VARN scenario, whose memory is many small strings, in 60 % less.
#include <mimalloc.h>

#include <cstddef>
#include <new>

namespace {

// The option applies to the memory that the allocator takes from the system after it is set, and
// the allocator takes its first block at the program's first allocation, which the run time's own
// initialisers make. So it is set before any of them runs: at the highest initialiser priority a
// program may use.
[[gnu::constructor(101)]] void use_large_pages() {
    mi_option_set(mi_option_large_os_pages, 1);
}

}  // namespace

// mimalloc's own operator new ends the program when the system has no more memory to give (it is
// written in C, which cannot throw). The program's operator new takes its memory from mimalloc
// too, but throws std::bad_alloc, as the language says it does: a conversion that runs out of
// memory fails with that reason, and the others of a batch go on. operator delete stays the run
// time's, which frees through the malloc that mimalloc replaces.
namespace {

void* allocate(std::size_t size, std::size_t alignment) {
    for (;;) {
        void* block = alignment == 0 ? mi_malloc(size) : mi_malloc_aligned(size, alignment);
        if (block != nullptr)
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size, 0);
}
void* operator new[](std::size_t size) {
    return allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
