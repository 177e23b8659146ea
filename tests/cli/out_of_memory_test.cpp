// yorl-convert with less memory than a file needs: that file fails with the reason "out of
// memory", the others of the batch still convert, and the exit status is 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/kolt_builder.h"
#include "support/run_program.h"

// A program's address space is limited with setrlimit, which only the POSIX systems have.
#ifndef _WIN32

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A KOLT map of 16384 x 16384 squares, whose grid takes 256 MB: the file holds the codes of every
// square (512 MB of zeros, as holes) and empty square lists.
void write_large_map(const std::string& path) {
    test_support::KoltMapSpec map;
    map.unit_database = test_support::KoltText::absent();
    map.width = 16384;
    map.height = 16384;
    // Without terrain the builder writes the header and the empty lists, all of them zero counts:
    // the codes are zeros too, so the file is the header followed by zeros.
    test_support::write_file(path, test_support::kolt_map_bytes(map));
    std::filesystem::resize_file(
        path, std::filesystem::file_size(path) + std::uintmax_t{2} * 16384 * 16384);
}

}  // namespace

TEST(yorl_convert_memory, a_file_that_needs_more_memory_than_there_is_fails_with_that_reason) {
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no limit can be set";
    test_support::TempDir dir;
    write_large_map(dir.file("large.kol"));
    std::filesystem::copy_file(std::string(YORL_SOURCE_DIR) + "/examples/island.kol",
                               dir.file("island.kol"));
    // 160 MB of address space: the tool and a small map fit, the large map's grid does not.
    constexpr std::uint64_t kAddressSpace = std::uint64_t{160} << 20;
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(::testing::Message() << "jobs " << jobs);
        std::filesystem::remove(dir.file("island_YORL"));
        const test_support::ProgramRun run = test_support::run_program_in(
            kAddressSpace, YORL_CONVERT_PATH,
            {"--quiet", "--jobs", jobs, dir.file("large.kol"), dir.file("island.kol")});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "yorl-convert: " + dir.file("large.kol") + ": out of memory\n");
        EXPECT_TRUE(test_support::file_exists(dir.file("island_YORL")));
        EXPECT_FALSE(test_support::file_exists(dir.file("large_YORL")));
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"island.kol", "island_YORL", "large.kol"}));
}

#endif
