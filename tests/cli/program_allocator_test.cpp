// The command-line tool's allocator: the memory of a conversion, large tables and small strings
// alike, lies on 2 MB pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
