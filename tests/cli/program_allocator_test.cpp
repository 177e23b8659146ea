// The command-line tool's allocator: the memory of a conversion, large tables and small strings
// alike, lies on 2 MB pages, and a request it cannot serve throws std::bad_alloc as the language
// says.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "support/address_space.h"

namespace {

// The flags of the mapping holding address, from /proc/self/smaps ("" when not found).
std::string mapping_flags(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> begin >> dash >> end && dash == '-') {
            inside = begin <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return "";
}

bool on_large_pages(const void* address) {
    return mapping_flags(address).find(" hg") != std::string::npos;
}

TEST(program_allocator, tables_and_small_strings_ask_for_large_pages) {
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "no large pages on this system";
    // A grid of a large map.
    std::vector<char> grid(std::size_t{16} << 20, '?');
    EXPECT_TRUE(on_large_pages(grid.data() + (std::size_t{8} << 20))) << mapping_flags(grid.data());
    // Names of cities and units: many small blocks, the first of them made before this test ran
    // (the run time's own initialisers allocate before main).
    std::vector<std::unique_ptr<std::string>> names;
    for (int i = 0; i < 10000; ++i)
        names.push_back(std::make_unique<std::string>(40, 'n'));
    EXPECT_TRUE(on_large_pages(names.front()->data())) << mapping_flags(names.front()->data());
    EXPECT_TRUE(on_large_pages(names.back()->data())) << mapping_flags(names.back()->data());
}

// Makes a block look used, so that the compiler keeps the allocation that made it.
void keep(const void* block) {
    asm volatile("" : : "g"(block) : "memory");
}

// Runs allocate in a child process whose address space may grow by only 256 MB: exit status 0
// when it threw std::bad_alloc, 1 when it returned.
void expect_bad_alloc(const std::function<void()>& allocate) {
    EXPECT_EXIT(
        {
            rlimit limit{};
            ::getrlimit(RLIMIT_AS, &limit);
            const std::size_t in_use = test_support::address_space_in_use();
            limit.rlim_cur = in_use + (std::size_t{256} << 20);
            ::setrlimit(RLIMIT_AS, &limit);
            try {
                allocate();
            } catch (const std::bad_alloc&) {
                std::_Exit(0);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(program_allocator, a_request_the_system_cannot_serve_throws_bad_alloc) {
    // A gigabyte, as one block and as the table of a large map, plain and over-aligned: more than
    // the address space may grow by. (Without the limit the system would hand it out unbacked.)
    volatile std::size_t gigabyte = std::size_t{1} << 30;
    struct alignas(64) Line {
        char bytes[64];
    };
    expect_bad_alloc([&] { keep(::operator new(gigabyte)); });
    expect_bad_alloc([&] { keep(new char[gigabyte]); });
    expect_bad_alloc([&] { keep(std::vector<char>(gigabyte, '?').data()); });
    expect_bad_alloc([&] { keep(new Line[gigabyte / 64]); });
    // The nothrow form answers null instead.
    EXPECT_EXIT(
        {
            rlimit limit{};
            ::getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = std::size_t{1} << 30;
            ::setrlimit(RLIMIT_AS, &limit);
            char* block = new (std::nothrow) char[gigabyte];
            keep(block);
            std::_Exit(block == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
