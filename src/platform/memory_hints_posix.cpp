// Memory hints with the POSIX memory calls.
#include <sys/mman.h>

#include <cstdint>

#include "platform/memory_hints.h"

// Rounds the start up and the end down to 2 MB boundaries and ignores whether madvise succeeds.
void advise_huge_pages(void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    // Bytes from 3 MB to 3.5 MB give first 4 MB and last 2 MB, whose unsigned difference would
    // wrap.
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
