// The program's operator new takes its memory from mimalloc, backed with 2 MB pages, where the
// address space leaves room for it, and from the C library's malloc otherwise.
//
// A conversion fills tens of megabytes of tables once and then writes them out. On 4 KB pages
// every page costs a fault the first time it is touched, and on virtual machines a fault costs
// several microseconds: thousands of them were a large part of a whole run. On 2 MB pages the
// large KOLT map takes about 160 faults instead of 4,400 and converts in 28 % less time; the
// worst-case VARN scenario, whose memory is many small strings, in 60 % less.
//
// mimalloc reserves its memory in blocks of 32 MB, one at least for every thread that allocates.
// Under a limit of the address space (`ulimit -v`) that reservation alone could leave the program
// unable to start, and a worker thread unable to make its first allocation, where the C library's
// allocator takes a few hundred kilobytes. So the program chooses once, at its first allocation:
// mimalloc when the address space is unlimited or ample, the C library's allocator when it is
// limited. The C library's malloc stays the program's malloc (the link puts the C library before
// mimalloc), so only operator new and operator delete choose.
//
// mimalloc reads its MIMALLOC_* variables as the system loads it, before the program's first
// line runs; what they make it print afterwards is kept off the program's standard error.
#include <mimalloc.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// mimalloc's messages (its statistics at exit, its warnings and errors, which its MIMALLOC_*
// variables ask for) are not the tool's: its standard error holds the tool's lines alone.
void keep_silent(const char* /*message*/, void* /*context*/) {}

// Below this much address space, the blocks mimalloc reserves would cost a conversion more than
// its large pages give back.
constexpr rlim_t kAmpleAddressSpace = rlim_t{4} << 30;

bool choose_mimalloc() {
    mi_register_output(keep_silent, nullptr);
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < kAmpleAddressSpace) {
        return false;
    }
    // The option applies to the memory that mimalloc takes from the system after it is set: it is
    // set before mimalloc's first allocation, which is made just after this choice.
    mi_option_set(mi_option_large_os_pages, 1);
    return true;
}

// Whether operator new takes its memory from mimalloc: chosen at the first call, and the same for
// the rest of the run (every block is freed by the allocator that made it).
bool with_mimalloc() {
    static const bool chosen = choose_mimalloc();
    return chosen;
}

// The choice is made before any other initialiser of the program runs, at the highest priority a
// program may use, so that no thread can race it.
[[gnu::constructor(101)]] void choose_at_start() {
    with_mimalloc();
}

// mimalloc's own operator new ends the program when the system has no more memory to give (it is
// written in C, which cannot throw). This one throws std::bad_alloc, as the language says it does:
// a conversion that runs out of memory fails with that reason, and the others of a batch go on.
void* try_allocate(std::size_t size, std::size_t alignment) {
    if (with_mimalloc())
        return alignment == 0 ? mi_malloc(size) : mi_malloc_aligned(size, alignment);
    if (alignment == 0)
        return std::malloc(size);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    return rounded < size ? nullptr
                          : std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

void* allocate(std::size_t size, std::size_t alignment) {
    for (;;) {
        void* block = try_allocate(size, alignment);
        if (block != nullptr)
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* allocate_or_null(std::size_t size, std::size_t alignment) noexcept {
    try {
        return allocate(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void release(void* block) noexcept {
    if (with_mimalloc())
        mi_free(block);
    else
        std::free(block);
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
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
