// The programs allocate with mimalloc and ask it to back its memory with 2 MB pages.
//
// A conversion fills tens of megabytes of tables once and then writes them out. On 4 KB pages
// every page costs a fault the first time it is touched, and on virtual machines a fault costs
// several microseconds: thousands of them were a large part of a whole run. On 2 MB pages the
// large KOLT map takes about 160 faults instead of 4,400 and converts in 28 % less time; the
// worst-case VARN scenario, whose memory is many small strings, in 60 % less.
#include <mimalloc.h>

namespace {

// The option applies to the memory that the allocator takes from the system after it is set, and
// the allocator takes its first block at the program's first allocation, which the run time's own
// initialisers make. So it is set before any of them runs: at the highest initialiser priority a
// program may use.
[[gnu::constructor(101)]] void use_large_pages() {
    mi_option_set(mi_option_large_os_pages, 1);
}

}  // namespace
