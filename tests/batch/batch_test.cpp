// What every front end's batch shares: the conversion an extension asks for, the files folders
// stand for, a batch's plan, the documents two files would both write, and the ordered parallel
// runner, whose results here are of the tests' own types.
#include "batch/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "support/address_space.h"
#include "support/conversions.h"
#include "support/files.h"
#include "support/tally.h"

using test_support::joined;
using test_support::Tally;
using test_support::TempDir;
using test_support::write_file;

namespace {

// Batch items that are files to convert, each given as its path or as its path and the
// subfolder it lies in below its folder argument.
struct FileItem {
    FileItem(std::string at) : path(std::move(at)) {}
    FileItem(std::string at, std::string below)
        : path(std::move(at)), subfolder(std::move(below)) {}
    std::string path;
    std::string subfolder;
};
std::vector<BatchItem> files(const std::vector<FileItem>& paths) {
    std::vector<BatchItem> items;
    for (const FileItem& file : paths)
        items.push_back({file.path, {}, false, file.subfolder});
    return items;
}

}  // namespace

TEST(batch, conversion_follows_the_extension_in_any_case) {
    const struct {
        const char* path;
        std::optional<Conversion> conversion;
    } cases[] = {
        {"a.kol", kKoltMap},
        {"b.KOS", kKoltScenario},
        {"dir/c.Map", kVarnMap},
        {"d.scn", kVarnScenario},
        {"e.txt", std::nullopt},
        {"noext", std::nullopt},
        {"dir.kol/file", std::nullopt},
        {"f.kolx", std::nullopt},
        {"g.ko", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(conversion_for_path(c.path), c.conversion) << c.path;
}

TEST(batch, directories_expand_to_their_convertible_files_sorted) {
    TempDir dir;
    for (const char* name :
         {"b.scn", "a.KOL", "notes.txt", "c.map", "sub/d.kos", "sub/e.txt", "sub/in/f.map"}) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        write_file(dir.file(name), "x");
    }
    const std::string root = dir.path().substr(0, dir.path().size() - 1);
    // The files found are named as the system joins a folder and a name.
    EXPECT_EQ(expand_arguments({root}, false),
              files({joined(root, "a.KOL"), joined(root, "b.scn"), joined(root, "c.map")}));
    EXPECT_EQ(expand_arguments({dir.file("notes.txt"), root}, true),
              files({dir.file("notes.txt"),
                     joined(root, "a.KOL"),
                     joined(root, "b.scn"),
                     joined(root, "c.map"),
                     {joined(joined(root, "sub"), "d.kos"), "sub"},
                     {joined(joined(joined(root, "sub"), "in"), "f.map"), joined("sub", "in")}}));
}

TEST(batch, a_folder_with_nothing_to_convert_says_so) {
    // Not an error by itself: the caller decides whether the run has failed.
    TempDir dir;
    std::filesystem::create_directories(dir.file("empty"));
    std::filesystem::create_directories(dir.file("deep/sub"));
    write_file(dir.file("deep/notes.txt"), "x");
    write_file(dir.file("deep/sub/a.kol"), "x");
    EXPECT_EQ(expand_arguments({dir.file("empty"), dir.file("deep")}, false),
              (std::vector<BatchItem>{{dir.file("empty"), "no files to convert", false, {}},
                                      {dir.file("deep"), "no files to convert", false, {}}}));
    EXPECT_EQ(expand_arguments({dir.file("deep")}, true),
              files({{joined(joined(dir.file("deep"), "sub"), "a.kol"), "sub"}}));
}

TEST(batch, recursion_passes_over_links_to_folders) {
    // A link back to the folder itself, and one to a folder elsewhere named like a source:
    // neither is followed nor taken for a file, so each file is listed once and the walk ends.
#ifdef _WIN32
    GTEST_SKIP() << "making a link needs a privilege on Windows";
#endif
    TempDir dir;
    TempDir elsewhere;
    std::filesystem::create_directories(dir.file("sub"));
    write_file(dir.file("a.kol"), "x");
    write_file(dir.file("sub/b.map"), "x");
    write_file(elsewhere.file("c.scn"), "x");
    std::filesystem::create_directory_symlink(dir.path(), dir.file("sub/loop"));
    std::filesystem::create_directory_symlink(elsewhere.path(), dir.file("linked.map"));
    const std::string root = dir.path().substr(0, dir.path().size() - 1);
    EXPECT_EQ(expand_arguments({root}, true),
              files({root + "/a.kol", {root + "/sub/b.map", "sub"}}));
}

TEST(batch, a_plan_gives_each_file_its_conversion_and_finds_what_cannot_convert) {
    TempDir dir;
    std::filesystem::create_directories(test_support::path_of(dir.file("maps")));
    write_file(dir.file("maps/a.kol"), "x");
    write_file(dir.file("maps/b.SCN"), "x");
    write_file(dir.file("notes.txt"), "x");
    std::filesystem::create_directories(test_support::path_of(dir.file("empty")));
    const std::string maps = dir.file("maps");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<Conversion> command;
        std::vector<std::optional<Conversion>> conversions;
        std::vector<std::string> problems;
        std::optional<std::size_t> first_unknown;
        std::size_t converting;
    } cases[] = {
        {"a folder and a file",
         {maps, dir.file("x.kos")},
         std::nullopt,
         // x.kos is not there, but its extension names a conversion: it fails as it converts.
         {kKoltMap, kVarnScenario, kKoltScenario},
         {"", "", ""},
         std::nullopt,
         3},
        {"an unknown extension",
         {dir.file("notes.txt"), maps},
         std::nullopt,
         {std::nullopt, kKoltMap, kVarnScenario},
         {"", "", ""},
         0,
         2},
        {"an unknown extension that is not there",
         {dir.file("gone.txt")},
         std::nullopt,
         {std::nullopt},
         {"no such file"},
         std::nullopt,
         0},
        {"the command named",
         {dir.file("notes.txt"), dir.file("gone.txt")},
         kVarnMap,
         {kVarnMap, kVarnMap},
         {"", ""},
         std::nullopt,
         2},
        // With a command, a folder gives the files it reads; the others of the four extensions
        // are skipped with a note.
        {"a folder for a command",
         {maps},
         kVarnMapFromScenario,
         {std::nullopt, kVarnMapFromScenario},
         {"skipped: not a scn file", ""},
         std::nullopt,
         1},
        {"a folder for a command and a file named",
         {dir.file("notes.txt"), maps},
         kKoltMap,
         {kKoltMap, kKoltMap, std::nullopt},
         {"", "", "skipped: not a kol file"},
         std::nullopt,
         2},
        {"an empty folder beside a file",
         {dir.file("empty"), maps},
         std::nullopt,
         {std::nullopt, kKoltMap, kVarnScenario},
         {"no files to convert", "", ""},
         std::nullopt,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchPlan plan = plan_batch(c.arguments, true, c.command);
        EXPECT_EQ(plan.conversions, c.conversions);
        ASSERT_EQ(plan.items.size(), c.problems.size());
        for (std::size_t i = 0; i < plan.items.size(); ++i)
            EXPECT_EQ(plan.items[i].problem, c.problems[i]) << i;
        EXPECT_EQ(plan.first_unknown, c.first_unknown);
        EXPECT_EQ(plan.converting, c.converting);
        const auto not_files =
            std::count_if(c.problems.begin(), c.problems.end(), [](const std::string& problem) {
                return problem == "no files to convert" || problem.starts_with("skipped");
            });
        EXPECT_EQ(plan.files, c.conversions.size() - static_cast<std::size_t>(not_files));
        EXPECT_EQ(plan.paths().size(), plan.items.size());
    }
    // A folder with nothing to convert is an error only when no file is given at all, and so is
    // a file skipped for the command.
    EXPECT_FALSE(plan_batch({dir.file("empty"), maps}, true).items[0].error);
    EXPECT_TRUE(plan_batch({dir.file("empty")}, true).items[0].error);
    EXPECT_FALSE(plan_batch({maps}, true, kVarnScenario).items[0].error);
    const BatchPlan nothing = plan_batch({maps}, true, kVarnMap);
    ASSERT_EQ(nothing.items.size(), 2u);
    EXPECT_TRUE(nothing.items[0].error && nothing.items[1].error);
    EXPECT_EQ(nothing.items[1].problem, "skipped: not a map file");
}

TEST(batch, files_that_write_the_same_document_are_found) {
    // Folders are compared as the folders they are, however they are written; an entry
    // without a conversion (a folder that gave no file) writes nothing.
    TempDir dir;
    std::filesystem::create_directories(test_support::path_of(dir.file("real")));
    std::filesystem::create_directories(test_support::path_of(dir.file("twin")));
    const std::string here = test_support::utf8_of(std::filesystem::current_path());
    const struct {
        std::optional<Conversion> conversion;
        std::string file;
        std::size_t after;
    } cases[] = {
        {kKoltMap, "a.kol", kNoEarlier},
        {kVarnMap, "a.map", 0},                       // both write a_YORL
        {kKoltScenario, "a.kos", kNoEarlier},         // a_YORL_SCN
        {kKoltMapFromScenario, "a.kos", kNoEarlier},  // a_YORL_SCN_M
        {kVarnScenario, "./a.scn", 2},
        {kVarnMapFromScenario, "sub/../a.scn", 3},
        {kKoltMap, here + "/a.kol", 1},  // the nearest earlier one
        {kKoltMap, "other/a.kol", kNoEarlier},
        {std::nullopt, "a.kol", kNoEarlier},
        {kKoltMap, dir.file("real/w.kol"), kNoEarlier},
        {kVarnMap, dir.file("real/../real/w.map"), 9},
        {kVarnMap, dir.file("twin/w.map"), kNoEarlier},  // a folder of its own, though alike
        {kKoltMap, dir.file("gone/w.kol"), kNoEarlier},
        {kKoltMap, dir.file("gone/./w.kol"), 12},  // a folder that does not exist
    };
    std::vector<std::optional<Conversion>> conversions;
    std::vector<std::string> paths;
    std::vector<std::size_t> expected;
    for (const auto& c : cases) {
        conversions.push_back(c.conversion);
        paths.push_back(c.file);
        expected.push_back(c.after);
    }
    EXPECT_EQ(same_output_before(conversions, paths), expected);
}

TEST(batch, a_folder_and_a_link_to_it_are_one_folder) {
#ifdef _WIN32
    GTEST_SKIP() << "making a link needs a privilege on Windows";
#endif
    TempDir dir;
    std::filesystem::create_directories(dir.file("real"));
    std::filesystem::create_directory_symlink(dir.file("real"), dir.file("link"));
    const std::vector<std::optional<Conversion>> conversions{kKoltMap, kVarnMap, kVarnMap};
    const std::vector<std::string> paths{dir.file("real/w.kol"), dir.file("link/w.map"),
                                         dir.file("link/../real/w.map")};
    EXPECT_EQ(same_output_before(conversions, paths), (std::vector<std::size_t>{kNoEarlier, 0, 1}));
}

TEST(batch, names_that_differ_in_letter_case_name_one_document_where_the_system_says_so) {
    // a_YORL and A_YORL: one file on Windows, two elsewhere; so too below an output folder.
    TempDir dir;
    const std::vector<std::optional<Conversion>> conversions{kKoltMap, kVarnMap};
    const std::vector<std::string> paths{dir.file("a.kol"), dir.file("A.map")};
#ifdef _WIN32
    const std::vector<std::size_t> expected{kNoEarlier, 0};
#else
    const std::vector<std::size_t> expected{kNoEarlier, kNoEarlier};
#endif
    EXPECT_EQ(same_output_before(conversions, paths), expected);
    EXPECT_EQ(same_output_before(conversions, paths, {dir.file("out"), dir.file("OUT")}), expected);
}

TEST(batch, an_output_folder_mirrors_the_folders_and_keeps_each_document_for_its_first_source) {
    // m1 and m2 both hold a.kol and sub/b.map; x holds a.map, whose document is a_YORL too.
    TempDir dir;
    for (const char* name : {"m1/a.kol", "m1/sub/b.map", "m1/sub/deeper/c.kos", "m2/a.kol",
                             "m2/sub/b.map", "x/a.map"}) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        write_file(dir.file(name), "x");
    }
    const std::string m1 = dir.file("m1");
    const std::string m2 = dir.file("m2");
    const std::string out = dir.file("out");
    const std::string out_sub = joined(out, "sub");
    const std::string out_deeper = joined(out_sub, "deeper");
    constexpr std::size_t no = kNoEarlier;
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string output_folder;
        std::vector<std::string> folders;
        std::vector<std::size_t> taken_by;
        std::vector<std::size_t> after;
    } cases[] = {
        {"a folder, mirrored", {m1}, out, {out, out_sub, out_deeper}, {no, no, no}, {no, no, no}},
        {"two folders with files at the same places",
         {m1, m2},
         out,
         {out, out_sub, out_deeper, out, out_sub},
         {no, no, no, 0, 1},
         {no, no, no, no, no}},
        {"file arguments, straight in the output folder",
         {dir.file("m1/sub/b.map"), dir.file("m2/a.kol"), dir.file("m1/a.kol")},
         out,
         {out, out, out},
         {no, no, 1},
         {no, no, no}},
        {"two extensions that write one document",
         {dir.file("x/a.map"), dir.file("m1/a.kol")},
         out,
         {out, out},
         {no, 0},
         {no, no}},
        {"a source given twice converts twice, in order",
         {dir.file("m1/a.kol"), dir.file("m2/a.kol"), m1 + "/../m1/a.kol"},
         out,
         {out, out, out},
         {no, 0, no},
         {no, no, 0}},
        {"a file argument and its folder",
         {dir.file("m1/a.kol"), m1},
         out,
         {out, out, out_sub, out_deeper},
         {no, no, no, no},
         {no, 0, no, no}},
        {"beside the sources nothing is taken",
         {dir.file("m1/a.kol"), dir.file("m2/a.kol"), dir.file("m1/a.kol")},
         "",
         {"", "", ""},
         {no, no, no},
         {no, no, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BatchOutputs outputs = plan_outputs(plan_batch(c.arguments, true), c.output_folder);
        EXPECT_EQ(outputs.folders, c.folders);
        EXPECT_EQ(outputs.taken_by, c.taken_by);
        EXPECT_EQ(outputs.after, c.after);
    }
}

TEST(batch, results_are_delivered_in_index_order_whatever_finishes_first) {
    // Index 0 finishes only once every later index has: they are all done before it, and still
    // wait for it to be delivered. The results are of a type that can only be moved: the runner
    // hands each over as it was made.
    constexpr std::size_t kCount = 8;
    Tally converted;
    std::vector<std::size_t> order;
    run_in_order(
        kCount, 4,
        [&](std::size_t i) {
            if (i == 0) {
                EXPECT_TRUE(converted.wait_for(kCount - 1)) << "the later files did not finish";
            }
            auto result = std::make_unique<std::size_t>(i);
            converted.add();
            return result;
        },
        [](std::size_t) { return std::unique_ptr<std::size_t>(); },
        [&](std::size_t i, std::unique_ptr<std::size_t>& result) {
            EXPECT_TRUE(result && *result == i) << i;
            order.push_back(i);
        });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(batch, results_are_delivered_one_at_a_time) {
    // The delivery of index 0 lasts until every later index is converted; those threads find
    // their results due next and must leave them to the delivery under way.
    constexpr std::size_t kCount = 8;
    Tally converted;
    std::atomic<int> delivering{0};
    std::atomic<bool> first_delivered{false};
    std::vector<std::size_t> order;
    run_in_order(
        kCount, 4,
        [&](std::size_t i) {
            if (i != 0)
                converted.add();
            return std::to_string(i);
        },
        [](std::size_t) { return std::string(); },
        [&](std::size_t i, std::string& result) {
            EXPECT_EQ(delivering.fetch_add(1), 0) << "two deliveries at once";
            EXPECT_EQ(result, std::to_string(i));
            order.push_back(i);
            if (i == 0) {
                EXPECT_TRUE(converted.wait_for(kCount - 1)) << "the later files did not finish";
                first_delivered = true;
            } else {
                EXPECT_TRUE(first_delivered) << "index " << i << " delivered during index 0";
            }
            delivering.fetch_sub(1);
        });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(batch, a_file_waits_for_the_earlier_one_that_writes_its_document) {
    // Index 2 writes the same document as index 0, and index 4 as index 2. Index 0 finishes only
    // once indexes 1 and 3 have: they are not held up by it, while index 2 does not start before
    // it is done.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::size_t> delivered;
    std::array<Tally, 5> ended;
    run_in_order(
        5, 3,
        [&](std::size_t i) {
            {
                std::lock_guard lock(mutex);
                events.push_back("start " + std::to_string(i));
            }
            if (i == 0) {
                EXPECT_TRUE(ended[1].wait_for(1)) << "index 1 waited for index 0";
                EXPECT_TRUE(ended[3].wait_for(1)) << "index 3 waited for index 0";
            }
            {
                std::lock_guard lock(mutex);
                events.push_back("end " + std::to_string(i));
            }
            ended[i].add();
            return i;
        },
        [](std::size_t i) { return i; },
        [&](std::size_t i, std::size_t& result) {
            EXPECT_EQ(result, i);
            delivered.push_back(i);
        },
        {kNoEarlier, kNoEarlier, 0, kNoEarlier, 2});
    auto at = [&](const std::string& event) {
        return std::find(events.begin(), events.end(), event) - events.begin();
    };
    EXPECT_GT(at("start 2"), at("end 0"));
    EXPECT_GT(at("start 4"), at("end 2"));
    EXPECT_LT(at("end 1"), at("end 0"));
    EXPECT_LT(at("end 3"), at("end 0"));
    EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(batch, a_conversion_that_throws_bad_alloc_is_delivered_as_the_callers_failed_result) {
    // The others go on, on one job as on several; the failed result is the one the caller's
    // rule makes for that index.
    struct Outcome {
        std::size_t index = 0;
        bool failed = false;
    };
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(jobs);
        std::vector<std::size_t> delivered;
        run_in_order(
            6, jobs,
            [](std::size_t i) -> Outcome {
                if (i == 2)
                    throw std::bad_alloc();
                return {i, false};
            },
            [](std::size_t i) {
                return Outcome{i, true};
            },
            [&](std::size_t i, Outcome& outcome) {
                delivered.push_back(i);
                EXPECT_EQ(outcome.index, i);
                EXPECT_EQ(outcome.failed, i == 2) << i;
            });
        EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    }
}

TEST(batch, what_ran_out_of_memory_beside_others_is_converted_again_alone_after_them) {
    // Index 1 runs out (its result says so) and index 4 throws std::bad_alloc, each on its first
    // try; index 5 writes the same document as index 1, so it waits for index 1's second try.
    // Their second tries run alone, once every other index is done, and the deliveries keep
    // index order. One job converts each index once, as it comes.
    struct Outcome {
        std::size_t index = 0;
        int attempt = 0;
        bool ran_out = false;
    };
    for (const unsigned jobs : {1u, 3u}) {
        SCOPED_TRACE(jobs);
        constexpr std::size_t kCount = 7;
        std::mutex mutex;
        std::array<int, kCount> attempts{};
        std::vector<std::string> events;
        int running = 0;
        bool alone_throughout = true;
        std::vector<std::size_t> delivered;
        const auto convert = [&](std::size_t i) -> Outcome {
            int attempt = 0;
            {
                std::lock_guard lock(mutex);
                attempt = ++attempts[i];
                ++running;
                events.push_back("start " + std::to_string(i) + "/" + std::to_string(attempt));
            }
            // Long enough for the others to overlap it.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            {
                std::lock_guard lock(mutex);
                if (attempt == 2 && running != 1)
                    alone_throughout = false;
                --running;
            }
            if (i == 4 && attempt == 1)
                throw std::bad_alloc();
            return {i, attempt, i == 1 && attempt == 1};
        };
        run_in_order(
            kCount, jobs, convert,
            [](std::size_t i) {
                return Outcome{i, 0, true};
            },
            [&](std::size_t i, Outcome& outcome) {
                delivered.push_back(i);
                EXPECT_EQ(outcome.index, i);
                if (jobs > 1) {
                    // Every index delivered holds its last try, which did not run out.
                    EXPECT_FALSE(outcome.ran_out) << i;
                }
            },
            {kNoEarlier, kNoEarlier, kNoEarlier, kNoEarlier, kNoEarlier, 1, kNoEarlier},
            [](const Outcome& outcome) { return outcome.ran_out; });
        EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
        if (jobs == 1) {
            EXPECT_EQ(attempts, (std::array<int, kCount>{1, 1, 1, 1, 1, 1, 1}));
            continue;
        }
        EXPECT_EQ(attempts, (std::array<int, kCount>{1, 2, 1, 1, 2, 1, 1}));
        EXPECT_TRUE(alone_throughout);
        // The second tries, and index 5 that waited for index 1's, come after every first try
        // of the others, in index order.
        const std::vector<std::string> last(events.end() - 3, events.end());
        EXPECT_EQ(last, (std::vector<std::string>{"start 1/2", "start 4/2", "start 5/1"}));
    }
}

// The address space is limited with setrlimit, which only the POSIX systems have.
#ifndef _WIN32
namespace {
using test_support::kSanitized;

// Runs six files on four jobs in an address space that may grow by 2 MB, less than one thread's
// stack, and ends the process: status 0 when every file converted on the calling thread, in
// order.
[[noreturn]] void convert_with_no_room_for_threads() {
    const std::size_t in_use = test_support::address_space_in_use();
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = in_use + (std::size_t{2} << 20);
    ::setrlimit(RLIMIT_AS, &limit);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::size_t> delivered;
    bool all_on_caller = true;
    run_in_order(
        6, 4,
        [&](std::size_t i) {
            all_on_caller = all_on_caller && std::this_thread::get_id() == caller;
            return i;
        },
        [](std::size_t i) { return i; },
        [&](std::size_t i, std::size_t& result) {
            if (result == i)
                delivered.push_back(i);
        });
    const bool in_order = delivered == std::vector<std::size_t>{0, 1, 2, 3, 4, 5};
    std::_Exit(in_order && all_on_caller ? 0 : 1);
}
}  // namespace

TEST(batch, threads_that_cannot_be_started_leave_their_files_to_the_calling_thread) {
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no limit can be set";
    // In a child whose address space may grow by 2 MB, less than one thread's stack: every file
    // converts on the calling thread, in order. Exit status 0 when they all did.
    // A child of its own, started afresh: one forked from this process would find the stacks of
    // the threads earlier tests ran kept for reuse, and start threads on them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(convert_with_no_room_for_threads(), ::testing::ExitedWithCode(0), "");
}
#endif
