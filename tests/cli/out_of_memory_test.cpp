// yorl-convert with less memory than a file needs: that file fails with the reason "out of
// memory", the others of the batch still convert, and the exit status is 1; whatever the format,
// the command, the picture and the number of jobs. And the tool starts in a few megabytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/address_space.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/kolt_builder.h"
#include "support/run_program.h"
#include "support/varn_builder.h"

// A program's address space is limited with setrlimit, which only the POSIX systems have.
#ifndef _WIN32

namespace {

using test_support::kSanitized;

constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;

// A KOLT map or scenario of width x height squares and nothing else: the file holds the codes of
// every square (zeros, as holes) and empty square lists.
void write_empty_kolt(const std::string& path, bool scenario, std::int32_t width,
                      std::int32_t height) {
    test_support::KoltMapFields map;
    map.unit_database = test_support::KoltText::absent();
    map.width = width;
    map.height = height;
    std::string bytes;
    if (scenario) {
        test_support::KoltScenarioFields fields;
        fields.map = map;
        bytes = test_support::kolt_scenario_bytes(fields);
    } else {
        bytes = test_support::kolt_map_bytes(map);
    }
    // Without terrain the builder writes the header and the empty lists, all of them zero counts:
    // the codes are zeros too, so the file is the header followed by zeros.
    test_support::write_file(path, bytes);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) +
                                           std::uintmax_t{2} * static_cast<std::uint32_t>(width) *
                                               static_cast<std::uint32_t>(height));
}

// The worst-case VARN scenario with every name 250 bytes long: some 32 MB of names, loaded and
// then copied into the model.
test_support::VarnScenarioDesc long_named_scenario() {
    test_support::VarnScenarioDesc scenario = test_support::varn_worst_case_scenario();
    const auto lengthen = [](std::optional<std::string>& name, char fill) {
        if (name)
            name->resize(250, fill);
    };
    for (test_support::VarnCityDesc& city : scenario.map.cities)
        lengthen(city.name, 'c');
    for (test_support::VarnUnitDesc& unit : scenario.units)
        lengthen(unit.name, 'u');
    return scenario;
}

// The sources of the table, each once in one folder, and the small files converted after them.
struct Sources {
    test_support::TempDir dir;
    Sources() {
        // A grid of 256 MB.
        write_empty_kolt(dir.file("large.kol"), false, 16384, 16384);
        write_empty_kolt(dir.file("large.kos"), true, 16384, 16384);
        // One column of 2^21 squares: a model of 2 MB, a picture whose tables of rows take some
        // 50 MB.
        write_empty_kolt(dir.file("tall.kol"), false, 1, 1 << 21);
        write_empty_kolt(dir.file("tall.kos"), true, 1, 1 << 21);
        const test_support::VarnScenarioDesc scenario = long_named_scenario();
        test_support::write_file(dir.file("long.scn"),
                                 test_support::varn_scenario_file(scenario, {true}));
        test_support::write_file(dir.file("long.map"),
                                 test_support::varn_map_file(scenario.map, {true}));
        for (const char* name : {"island.kol", "conquest.kos", "continent.map", "invasion.scn"})
            test_support::write_file(dir.file(name), test_support::example_bytes(name));
    }
    // The sources and what the last run left: every other entry is removed.
    void keep_only_sources() const {
        static const std::set<std::string> kSources = {
            "large.kol", "large.kos",  "tall.kol",     "tall.kos",      "long.scn",
            "long.map",  "island.kol", "conquest.kos", "continent.map", "invasion.scn"};
        for (const std::string& entry : dir.entries()) {
            if (!kSources.contains(entry))
                std::filesystem::remove(dir.file(entry));
        }
    }
};

}  // namespace

TEST(yorl_convert_memory,
     a_file_that_needs_more_memory_than_there_is_fails_alone_with_that_reason) {
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no limit can be set";
    const Sources sources;
    const test_support::TempDir& dir = sources.dir;
    const struct {
        const char* name;
        const char* command;  // nullptr: from the extensions
        bool picture;
        const char* large;                 // the file that needs too much
        const char* next;                  // the small file of the same command
        std::uint64_t limit[2];            // in MB, with one job and with two
        bool document_stays;               // the picture failed after the document was written
        std::vector<std::string> written;  // what the run leaves beside the sources
    } cases[] = {
        // The grid of a large map, 256 MB, in 160 MB.
        {"KOLT map", nullptr, false, "large.kol", "island.kol", {160, 160}, false, {"island_YORL"}},
        {"KOLT map with its picture",
         nullptr,
         true,
         "large.kol",
         "island.kol",
         {160, 160},
         false,
         {"island_YORL", "island_YORL.png"}},
        {"KOLT scenario",
         nullptr,
         false,
         "large.kos",
         "conquest.kos",
         {160, 160},
         false,
         {"conquest_YORL_SCN"}},
        {"KOLT scenario with its picture",
         nullptr,
         true,
         "large.kos",
         "conquest.kos",
         {160, 160},
         false,
         {"conquest_YORL_SCN", "conquest_YORL_SCN.png"}},
        {"KOLT map from a scenario",
         "kolt-map-from-scenario",
         false,
         "large.kos",
         "conquest.kos",
         {160, 160},
         false,
         {"conquest_YORL_SCN_M"}},
        // The tall map's document is written in 32 MB; its picture's tables do not fit.
        {"KOLT map's picture",
         nullptr,
         true,
         "tall.kol",
         "island.kol",
         {32, 32},
         true,
         {"island_YORL", "island_YORL.png", "tall_YORL"}},
        {"KOLT scenario's picture",
         nullptr,
         true,
         "tall.kos",
         "conquest.kos",
         {32, 32},
         true,
         {"conquest_YORL_SCN", "conquest_YORL_SCN.png", "tall_YORL_SCN"}},
        {"KOLT scenario's map's picture",
         "kolt-map-from-scenario",
         true,
         "tall.kos",
         "conquest.kos",
         {32, 32},
         true,
         {"conquest_YORL_SCN_M", "conquest_YORL_SCN_M.png", "tall_YORL_SCN_M"}},
        // The names of the long-named scenario and of its map, loaded and copied into the model,
        // in 16 MB. Two conversions at once share what there is and could both run short, so two
        // jobs are given 12 MB, where the second thread's stack does not fit: the thread that
        // cannot be started leaves its file to the other.
        {"VARN scenario",
         nullptr,
         false,
         "long.scn",
         "invasion.scn",
         {16, 12},
         false,
         {"invasion_YORL_SCN"}},
        {"VARN scenario with its picture",
         nullptr,
         true,
         "long.scn",
         "invasion.scn",
         {16, 12},
         false,
         {"invasion_YORL_SCN", "invasion_YORL_SCN.png"}},
        {"VARN map from a scenario",
         "varn-map-from-scenario",
         false,
         "long.scn",
         "invasion.scn",
         {16, 12},
         false,
         {"invasion_YORL_SCN_M"}},
        {"VARN map",
         nullptr,
         false,
         "long.map",
         "continent.map",
         {16, 12},
         false,
         {"continent_YORL"}},
        {"VARN map with its picture",
         nullptr,
         true,
         "long.map",
         "continent.map",
         {16, 12},
         false,
         {"continent_YORL", "continent_YORL.png"}},
    };
    for (const auto& c : cases) {
        for (const char* jobs : {"1", "2"}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", jobs " << jobs);
            sources.keep_only_sources();
            std::vector<std::string> arguments = {"--quiet", "--jobs", jobs};
            if (c.command != nullptr)
                arguments.insert(arguments.end(), {"--command", c.command});
            // Small pictures: the small file's is drawn and encoded at once, and the tall map's
            // tables, one entry a row of squares whatever the picture's size, still do not fit.
            if (c.picture)
                arguments.insert(arguments.end(), {"--picture", "--picture-size", "64"});
            // One job converts the small file after the large one failed: the memory is given
            // back. Two convert them at once, the small one started first, before the large one
            // has taken all there is.
            if (std::string(jobs) == "1")
                arguments.insert(arguments.end(), {dir.file(c.large), dir.file(c.next)});
            else
                arguments.insert(arguments.end(), {dir.file(c.next), dir.file(c.large)});
            const test_support::ProgramRun run =
                test_support::run_program_in(c.limit[std::string(jobs) == "1" ? 0 : 1] * kMegabyte,
                                             YORL_CONVERT_PATH, arguments);
            EXPECT_EQ(run.status, 1);
            // The failure names the document when it is the picture that did not fit.
            std::string line;
            if (c.document_stays) {
                const std::string document = dir.file(c.written.back());
                line = "yorl-convert: " + document + ": " + document + ".png not written";
            } else {
                line = "yorl-convert: " + dir.file(c.large);
            }
            line += ": out of memory\n";
            EXPECT_NE(run.err.find(line), std::string::npos) << run.err.substr(0, 2000);
            // Nothing else failed: the one reason line is the last line.
            EXPECT_TRUE(run.err.ends_with(line)) << run.err.substr(0, 2000);
            // The next file converted; no partial document, picture or temporary file is left.
            std::vector<std::string> left;
            for (const std::string& entry : dir.entries()) {
                if (entry.find("_YORL") != std::string::npos || entry.starts_with("."))
                    left.push_back(entry);
            }
            std::vector<std::string> written = c.written;
            std::sort(written.begin(), written.end());
            EXPECT_EQ(left, written);
        }
    }
}

TEST(yorl_convert_memory, a_picture_that_runs_out_of_memory_says_so_and_the_document_stays) {
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no limit can be set";
    test_support::TempDir dir;
    const std::string source = dir.file("island.kol");
    const std::string document = dir.file("island_YORL");
    const std::string picture = document + ".png";
    test_support::write_file(source, test_support::example_bytes("island.kol"));
    const test_support::ProgramRun plain =
        test_support::run_program(YORL_CONVERT_PATH, {"--picture", source});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The least address space in which the tool starts and says a file is missing.
    constexpr std::uint64_t kStep = 32 * 1024;
    std::uint64_t least = 4 * kMegabyte;
    while (least < 12 * kMegabyte &&
           test_support::run_program_in(least, YORL_CONVERT_PATH, {dir.file("gone.kol")}).status !=
               1)
        least += 2 * kStep;
    // From there, where the conversion itself does not fit, to where everything does, in steps
    // small enough to stop in each of the picture's allocations, libpng's and zlib's among them.
    std::size_t picture_failures = 0;
    for (std::uint64_t limit = least; limit <= least + 4 * kMegabyte; limit += kStep) {
        SCOPED_TRACE(::testing::Message() << "limit " << limit / 1024 << " KB");
        std::filesystem::remove(document);
        std::filesystem::remove(picture);
        const test_support::ProgramRun run =
            test_support::run_program_in(limit, YORL_CONVERT_PATH, {"--picture", source});
        if (run.status == 0) {
            EXPECT_EQ(run.out, plain.out);
            EXPECT_TRUE(test_support::file_exists(picture));
            continue;
        }
        ASSERT_EQ(run.status, 1) << run.err;
        EXPECT_FALSE(test_support::file_exists(picture));
        if (test_support::file_exists(document)) {
            // The document was written and its report says so; the picture's line says why it
            // was not.
            ++picture_failures;
            EXPECT_EQ(run.err, "yorl-convert: " + document + ": " + picture +
                                   " not written: out of memory\n");
            EXPECT_EQ(run.out, plain.out);
        } else {
            EXPECT_EQ(run.err, "yorl-convert: " + source + ": out of memory\n");
        }
    }
    EXPECT_GT(picture_failures, 0u) << "no limit stopped the picture alone";
}

TEST(yorl_convert_memory, several_jobs_convert_at_least_what_one_job_converts) {
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no limit can be set";
    // The four examples, twice each under other names: eight files for two jobs, under limits
    // from where one job converts none of them to where two jobs fit beside each other. Files
    // that ran out of memory beside another are converted again alone after the others.
    test_support::TempDir dir;
    std::vector<std::string> files;
    for (const char* name : {"island.kol", "conquest.kos", "continent.map", "invasion.scn"}) {
        for (const char* prefix : {"a_", "b_"}) {
            files.push_back(dir.file(std::string(prefix) + name));
            test_support::write_file(files.back(), test_support::example_bytes(name));
        }
    }
    const auto converted = [](const test_support::ProgramRun& run) {
        std::size_t count = 0;
        for (std::size_t at = 0; (at = run.out.find("==> ", at)) != std::string::npos; ++at) {
            const std::size_t end = run.out.find('\n', run.out.find("<==", at));
            const std::string report = run.out.substr(end + 1, 40);
            if (!report.starts_with("File Error") && !report.starts_with("Conversion Failed"))
                ++count;
        }
        return count;
    };
    const test_support::ProgramRun unlimited =
        test_support::run_program(YORL_CONVERT_PATH, std::vector<std::string>(files));
    ASSERT_EQ(unlimited.status, 0) << unlimited.err;
    ASSERT_EQ(converted(unlimited), files.size());
    for (std::uint64_t limit = 6 * kMegabyte; limit <= 24 * kMegabyte; limit += kMegabyte / 2) {
        SCOPED_TRACE(::testing::Message() << "limit " << limit / 1024 << " KB");
        std::vector<std::size_t> counts;
        std::vector<std::string> outputs;
        for (const char* jobs : {"1", "2"}) {
            std::vector<std::string> arguments = {"--jobs", jobs};
            arguments.insert(arguments.end(), files.begin(), files.end());
            const test_support::ProgramRun run =
                test_support::run_program_in(limit, YORL_CONVERT_PATH, arguments);
            counts.push_back(run.status == 0 || run.status == 1 ? converted(run) : 0);
            outputs.push_back(run.out);
        }
        EXPECT_GE(counts[1], counts[0]);
        // Where both converted everything, the reports came in the same order.
        if (counts[0] == files.size() && counts[1] == files.size()) {
            EXPECT_EQ(outputs[1], outputs[0]);
        }
    }
}

TEST(yorl_convert_memory, the_tool_starts_and_converts_a_small_file_in_a_few_megabytes) {
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no limit can be set";
    test_support::TempDir dir;
    test_support::write_file(dir.file("island.kol"), test_support::example_bytes("island.kol"));
    constexpr std::uint64_t kFewMegabytes = 12 * kMegabyte;
    const test_support::ProgramRun help =
        test_support::run_program_in(kFewMegabytes, YORL_CONVERT_PATH, {"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("--picture-size"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const test_support::ProgramRun usage =
        test_support::run_program_in(kFewMegabytes, YORL_CONVERT_PATH, {"--frobnicate"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "yorl-convert: unknown option --frobnicate\n");
    for (const char* jobs : {"1", "2"}) {
        const test_support::ProgramRun run = test_support::run_program_in(
            kFewMegabytes, YORL_CONVERT_PATH,
            {"--quiet", "--picture", "-j", jobs, dir.file("island.kol"), dir.file("island.kol")});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(test_support::file_exists(dir.file("island_YORL.png")));
        EXPECT_EQ(test_support::read_file(dir.file("island_YORL")),
                  test_support::read_file(std::string(YORL_SOURCE_DIR) +
                                          "/tests/golden/kolt_island/island_YORL"))
            << "jobs " << jobs;
    }
}

#endif
