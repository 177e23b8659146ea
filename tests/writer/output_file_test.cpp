// Output paths and output files: a failure never leaves a partial or temporary file and keeps an
// earlier output.
#include "writer/output_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <thread>

#include "model/conversion.h"
#include "support/failing_file_ops.h"
#include "support/files.h"
#include "support/windows_files.h"

using test_support::FailingFileOps;
using test_support::file_exists;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// The four characters go whatever they are, dot or no dot: islandmap becomes islan. A name of four
// characters or fewer vanishes and leaves just the suffix.
TEST(output_path, drops_the_last_four_characters_of_the_file_name) {
    const struct {
        const char* source;
        const char* suffix;
        const char* expected;
    } cases[] = {
        {"/maps/island.map", "_YORL", "/maps/island_YORL"},
        {"/maps/islandmap", "_YORL", "/maps/islan_YORL"},
        {"/maps/world.kos", "_YORL_SCN", "/maps/world_YORL_SCN"},
        {"/maps/world.kos", "_YORL_SCN_M", "/maps/world_YORL_SCN_M"},
        {"relative.scn", "_YORL", "relative_YORL"},
        // A short name loses only its own characters, never the directory's.
        {"/maps/abc", "_YORL", "/maps/_YORL"},
        {"/maps/a.b", "_YORL", "/maps/_YORL"},
        {"/maps/", "_YORL", "/maps/_YORL"},
        {"x", "_YORL", "_YORL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(output_path(c.source, c.suffix), c.expected) << c.source;
}

// The same cut as above, but where the name begins depends on the system. C:map is the name map
// behind a drive on Windows, so nothing of it remains; elsewhere it is a name of five characters
// and keeps its C.
TEST(output_path, the_file_name_follows_the_systems_folder_separators) {
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
#ifdef _WIN32
        // A backslash, a slash or a drive's colon ends the folder part.
        {R"(C:\maps\island.kol)", R"(C:\maps\island_YORL)"},
        {R"(C:\maps/island.kol)", R"(C:\maps/island_YORL)"},
        {R"(C:/maps\island.kol)", R"(C:/maps\island_YORL)"},
        {"C:island.kol", "C:island_YORL"},
        {"C:map", "C:_YORL"},
        {R"(\\server\share\a.map)", R"(\\server\share\a_YORL)"},
        {R"(\\server\share\ab)", R"(\\server\share\_YORL)"},
        {R"(\\?\C:\maps\world.scn)", R"(\\?\C:\maps\world_YORL)"},
        {R"(maps\ab)", R"(maps\_YORL)"},
        {"Z:\\tmp\\\xC3\x8Ele des Morts.kol", "Z:\\tmp\\\xC3\x8Ele des Morts_YORL"},
#else
        // Only a slash ends the folder part: a backslash or a colon is part of the name.
        {R"(maps\island.kol)", R"(maps\island_YORL)"},
        {R"(/maps/a\b.kol)", R"(/maps/a\b_YORL)"},
        {"/maps/C:map", "/maps/C_YORL"},
        {R"(/maps/x\ab)", "/maps/_YORL"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(output_path(c.source, "_YORL"), c.expected) << c.source;
}

TEST(output_path, in_a_folder_the_same_name_goes_there) {
    // The folder joined to the name with the system's separator, unless it ends in one; an
    // empty folder is the source's own.
    const struct {
        const char* source;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"/maps/island.kol", "", "/maps/island_YORL"},
        {"island.kol", "", "island_YORL"},
        {"/maps/old/world.kos", "/out/old/", "/out/old/world_YORL"},
        {"/maps/abc", "/", "/_YORL"},
#ifdef _WIN32
        {"island.kol", "out", R"(out\island_YORL)"},
        {R"(C:\maps\island.kol)", R"(D:\out\old)", R"(D:\out\old\island_YORL)"},
        {"C:island.kol", "D:", "D:island_YORL"},
        {R"(\\server\share\a.map)", R"(\\?\C:\out)", R"(\\?\C:\out\a_YORL)"},
#else
        {"island.kol", "out", "out/island_YORL"},
        {"/maps/island.kol", "../out", "../out/island_YORL"},
        {R"(/maps/a\b.kol)", R"(out\)", R"(out\/a\b_YORL)"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(output_path(c.source, "_YORL", c.folder), c.expected) << c.source;
}

namespace {

// Each piece is seven characters and becomes eight bytes, as its line feed gains a carriage
// return. Dividing by 8 therefore gives a document of exactly three buffers, the size that the
// tests below compare with.
void write_big(TextOut& out) {
    // Three buffers' worth, so the document goes out in several writes.
    for (std::size_t i = 0; i < 3 * TextOut::kBufferSize / 8; ++i)
        out.put("line\n..");
}

}  // namespace

TEST(output_file, writes_and_replaces_the_target) {
    // Both ways of writing must give the same result: into a file without a name that is linked in
    // at the end, or into a temporary name that is renamed.
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "unnamed " << unnamed);
        TempDir dir;
        const std::string target = dir.file("out_YORL");
        write_file(target, "old");
        SystemFileOps real(test_support::temporaries(unnamed));
        ASSERT_TRUE(write_output_file(
            target, [](TextOut& out) { out.put("a\nb"); }, real));
        EXPECT_EQ(read_file(target), "a\r\nb");
        // The folder is listed as well as the file read, since a forgotten temporary file would
        // not show in the target's contents.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"out_YORL"});
    }
}

TEST(output_file, every_failing_call_keeps_the_earlier_output_and_leaves_nothing) {
    // On a file system with unnamed files and on one without, with and without an earlier
    // output: count the calls of a clean run, then make each of them fail in turn. The error
    // handed back is the failed call's.
    for (const bool unnamed : {true, false}) {
        for (const bool earlier : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "unnamed " << unnamed << ", earlier " << earlier);
            TempDir probe;
            if (earlier)
                write_file(probe.file("map_YORL"), "earlier output");
            // With -1 no call fails; the object just counts. The count is taken anew for each
            // combination, because replacing an earlier output takes other calls than writing a
            // first one.
            FailingFileOps counter(-1, unnamed);
            ASSERT_TRUE(write_output_file(probe.file("map_YORL"), write_big, counter));
            EXPECT_EQ(read_file(probe.file("map_YORL")).size(), 3 * TextOut::kBufferSize);
            EXPECT_EQ(probe.entries(), std::vector<std::string>{"map_YORL"});
            // Guards the loop below: with too small a count it would try few failures or none and
            // still pass.
            ASSERT_GE(counter.calls, 5);  // create or link, several writes, close

            // Calls are numbered from 0, so this reaches each call of the clean run once. Every
            // turn has a fresh folder, so that nothing from the failure before can hide or cause a
            // leftover.
            for (int fail_at = 0; fail_at < counter.calls; ++fail_at) {
                TempDir dir;
                const std::string target = dir.file("map_YORL");
                if (earlier)
                    write_file(target, "earlier output");
                FailingFileOps ops(fail_at, unnamed);
                std::error_code error;
                EXPECT_FALSE(write_output_file(target, write_big, ops, &error))
                    << "call " << fail_at;
                // Calls made while cleaning up after the failure may set an error of their own;
                // the one reported must still be that of the call that failed.
                EXPECT_EQ(error, std::errc::io_error) << "call " << fail_at;
                if (earlier) {
                    EXPECT_EQ(read_file(target), "earlier output") << "call " << fail_at;
                    EXPECT_EQ(dir.entries(), std::vector<std::string>{"map_YORL"})
                        << "call " << fail_at;
                } else {
                    // With no earlier output the target itself must be absent too, not just the
                    // temporary file.
                    EXPECT_TRUE(dir.entries().empty()) << "call " << fail_at;
                }
            }
        }
    }
}

TEST(output_file, a_document_whose_writing_runs_out_of_memory_leaves_nothing_and_says_so) {
    // Part of the document went to the file before memory ran out: the file goes, an earlier
    // output stays, and the error says why.
    const auto write_then_run_out = [](TextOut& out) {
        write_big(out);
        // Thrown from inside the callback, after three buffers' worth was handed over.
        // write_output_file has to catch it, remove what it wrote and turn it into an error code,
        // as the checks below expect a plain false.
        throw std::bad_alloc();
    };
    for (const bool unnamed : {true, false}) {
        for (const bool earlier : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "unnamed " << unnamed << ", earlier " << earlier);
            TempDir dir;
            const std::string target = dir.file("map_YORL");
            if (earlier)
                write_file(target, "earlier output");
            FailingFileOps ops(-1, unnamed);
            std::error_code error;
            EXPECT_FALSE(write_output_file(target, write_then_run_out, ops, &error));
            EXPECT_EQ(error, std::errc::not_enough_memory);
            EXPECT_EQ(reason_for(error), "out of memory");
            if (earlier) {
                EXPECT_EQ(read_file(target), "earlier output");
                EXPECT_EQ(dir.entries(), std::vector<std::string>{"map_YORL"});
            } else {
                EXPECT_TRUE(dir.entries().empty());
            }
        }
    }
}

TEST(output_file, an_unnamed_document_shows_no_name_until_it_is_complete) {
    TempDir dir;
    // Whether unnamed files exist depends on the file system of the folder, so the test asks by
    // making one in the very folder it will use. A negative result means there are none.
    const int probe = SystemFileOps{}.create_unnamed(dir.path());
    if (probe < 0)
        GTEST_SKIP() << "this file system has no unnamed files";
    SystemFileOps{}.close(probe);

    // The earlier output gives the listing something to show, so the test can tell a listing
    // without a temporary name from an empty one.
    write_file(dir.file("map_YORL"), "earlier output");
    std::vector<std::string> seen_while_writing;
    ASSERT_TRUE(write_output_file(dir.file("map_YORL"), [&](TextOut& out) {
        write_big(out);
        // Pushes out what TextOut still buffers, so the listing is taken when the whole document
        // is in the file but has not been given its name. The ASSERT leaves just this lambda, not
        // the test.
        ASSERT_TRUE(out.flush());
        seen_while_writing = dir.entries();
    }));
    EXPECT_EQ(seen_while_writing, std::vector<std::string>{"map_YORL"});
    EXPECT_EQ(read_file(dir.file("map_YORL")).size(), 3 * TextOut::kBufferSize);
}

// The missing folder must not be created on the way: the parent is expected to stay empty, and the
// system's own reason is passed on.
TEST(output_file, cannot_be_created_in_a_missing_folder) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "unnamed " << unnamed);
        TempDir dir;
        std::error_code error;
        SystemFileOps real(test_support::temporaries(unnamed));
        EXPECT_FALSE(write_output_file(dir.file("missing/out_YORL"), write_big, real, &error));
        EXPECT_EQ(error, std::errc::no_such_file_or_directory);
        EXPECT_TRUE(dir.entries().empty());
    }
}

// A folder cannot be replaced by a file, so the write must fail and take its temporary file away
// again. The listing shows both: the folder is still there, and nothing stands beside it.
TEST(output_file, a_folder_standing_at_the_output_name_is_a_failure) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "unnamed " << unnamed);
        TempDir dir;
        std::filesystem::create_directory(dir.file("out_YORL"));
        std::error_code error;
        SystemFileOps real(test_support::temporaries(unnamed));
        EXPECT_FALSE(write_output_file(dir.file("out_YORL"), write_big, real, &error));
        EXPECT_EQ(error, std::errc::is_a_directory);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"out_YORL"});
        EXPECT_TRUE(std::filesystem::is_directory(dir.file("out_YORL")));
        EXPECT_FALSE(file_exists(dir.file("out_YORL/x")));
    }
}

namespace {

// The real file calls, except that the first taken temporary names of the target are in use by
// other writers: creating or linking one fails as for a name that exists.
class TakenNames : public test_support::SystemFileOps {
  public:
    // Slots from 0 up to but not including taken are refused; the next one is free. The names are
    // held just in this set and no files are made for them, so the folder's listing stays clear of
    // them.
    TakenNames(const std::string& target, int taken, bool unnamed)
        : SystemFileOps(test_support::temporaries(unnamed)) {
        for (int slot = 0; slot < taken; ++slot)
            taken_.insert(temporary_name(target, slot));
    }
    // A set, so a name tried twice counts once and its size is the number of different names asked
    // for.
    std::set<std::string> tried;

    // The way with named files meets a taken name here, when it creates its temporary file. The
    // way with unnamed files meets it in link.
    int create(const std::string& path) override {
        if (take(path))
            return -1;
        return SystemFileOps::create(path);
    }
    bool link(int fd, const std::string& path) override {
        // The first link goes to the target itself, which exists: the real call refuses it.
        if (!linked_target_) {
            // The attempt on the target bypasses take, so that tried holds temporary names alone
            // and has the same size for both ways of writing.
            linked_target_ = true;
            return SystemFileOps::link(fd, path);
        }
        if (take(path))
            return false;
        return SystemFileOps::link(fd, path);
    }

  private:
    bool take(const std::string& path) {
        // Recorded before the answer is known, so the name that is granted in the end counts along
        // with the refused ones.
        tried.insert(path);
        if (taken_.count(path) == 0)
            return false;
        // The caller reads errno after a failed call. EEXIST tells it that the name is in use and
        // another may be tried, as opposed to a failure that ends the write.
        errno = EEXIST;
        return true;
    }
    std::set<std::string> taken_;
    bool linked_target_ = false;
};

// For the tests whose subject would not be reached without unnamed files. The probe has no name,
// so closing it is enough to be rid of it.
bool has_unnamed_files() {
    TempDir dir;
    const int probe = SystemFileOps{}.create_unnamed(dir.path());
    if (probe < 0)
        return false;
    SystemFileOps{}.close(probe);
    return true;
}

}  // namespace

TEST(output_file, taken_temporary_names_are_passed_over_however_many_writers_there_are) {
    // More writers of one output at once than the names every conversion cleans up after take
    // further names; only when every name is taken does the write fail, as busy, never with "file
    // exists" (no file of the caller's exists).
    for (const bool unnamed : {true, false}) {
        if (unnamed && !has_unnamed_files())
            continue;  // only the other way can be tried here
        // 15, 16 and 17 lie on both sides of the sixteen names that are cleaned up after, 40 is
        // well beyond them, and the last value leaves no name free.
        for (const int taken : {3, 15, 16, 17, 40, kTemporaryNames}) {
            SCOPED_TRACE(::testing::Message() << "unnamed " << unnamed << ", taken " << taken);
            TempDir dir;
            const std::string target = dir.file("map_YORL");
            // The earlier output is needed for the unnamed way: without one the document is linked
            // straight to the target and no temporary name is tried.
            write_file(target, "earlier output");
            TakenNames ops(target, taken, unnamed);
            std::error_code error;
            const bool written = write_output_file(target, write_big, ops, &error);
            EXPECT_EQ(written, taken < kTemporaryNames);
            // The refused names plus the one granted: with 3 taken, slots 0 to 3 are tried, four
            // in all. With every name taken there is none to grant, so the count stops at
            // kTemporaryNames.
            EXPECT_EQ(ops.tried.size(),
                      static_cast<std::size_t>(std::min(taken + 1, kTemporaryNames)));
            if (!written) {
                EXPECT_EQ(error, std::errc::device_or_resource_busy);
            }
            // Success shows the new document of three buffers, failure the earlier text, so a
            // half-replaced target would match neither size.
            EXPECT_EQ(read_file(target).size(),
                      written ? 3 * TextOut::kBufferSize : std::string("earlier output").size());
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"map_YORL"});
        }
    }
}

TEST(output_file, any_name_the_file_system_accepts_converts_again_and_again) {
    for (const bool unnamed : {true, false}) {
        if (unnamed && !has_unnamed_files())
            continue;
        // Names near 255 characters, a common limit for a file name, leave little or no room for
        // an addition. A temporary name made by lengthening the output's own would be refused
        // here.
        for (const std::size_t length : {229u, 240u, 250u, 255u}) {
            SCOPED_TRACE(::testing::Message() << "unnamed " << unnamed << ", length " << length);
            TempDir dir;
            const std::string name(length, 'n');
            FailingFileOps ops(-1, unnamed);
            // The first round writes a new file and the later ones replace it. For unnamed files
            // just the later rounds need a temporary name, so one round would not be enough.
            for (int round = 0; round < 3; ++round) {
                EXPECT_TRUE(write_output_file(dir.file(name), write_big, ops)) << "round " << round;
            }
            EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
        }
    }
}

TEST(output_file, temporary_names_are_short_hidden_and_the_same_for_the_same_output) {
    // The file name is made of 255 letters, far more than a temporary name may have, so it cannot
    // simply be copied into it.
    const std::string a = temporary_name("/maps/" + std::string(255, 'a'), 0);
    EXPECT_TRUE(a.starts_with("/maps/."));
    // Six is the length of /maps/, so the limit of 32 applies to the name without its folder.
    EXPECT_LE(a.size() - 6, 32u);
    // The same output and slot must give the same name every time, since that is how a later
    // conversion finds what an earlier one left behind.
    EXPECT_EQ(a, temporary_name("/maps/" + std::string(255, 'a'), 0));
    EXPECT_NE(a, temporary_name("/maps/" + std::string(255, 'a'), 1));
    // One letter less in a long name must still matter, or two outputs in one folder would compete
    // for the same temporary names.
    EXPECT_NE(a, temporary_name("/maps/" + std::string(254, 'a'), 0));
    EXPECT_EQ(temporary_name("map_YORL", 3).find('/'), std::string::npos);
}

namespace {

// Sets a file's modification time an hour back, as for a file a conversion left long ago.
void age(const std::string& path) {
    // An hour is enough for the clean-up to take a file as abandoned; a file written a moment ago
    // is left alone, as a test further down checks.
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
}

}  // namespace

TEST(output_file, temporary_files_left_by_killed_conversions_go_with_the_next_one) {
    // Whichever output path the next conversion takes, whether or not it replaces a target, and
    // whichever names the leftovers have: among the first sixteen, or further names that writers
    // beyond the sixteenth took one after another.
    for (const bool unnamed : {true, false}) {
        for (const bool earlier : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "unnamed " << unnamed << ", earlier " << earlier);
            TempDir dir;
            const std::string target = dir.file("map_YORL");
            if (earlier)
                write_file(target, "earlier output");
            // 0, 7 and 15 leave gaps inside the first sixteen names, so the clean-up must not stop
            // at the first free one. 16 and 17 follow on directly beyond them.
            const int slots[] = {0, 7, 15, 16, 17};
            for (const int slot : slots) {
                write_file(temporary_name(target, slot), "partial");
                age(temporary_name(target, slot));
            }
            FailingFileOps ops(-1, unnamed);
            ASSERT_TRUE(write_output_file(target, write_big, ops));
            EXPECT_EQ(read_file(target).size(), 3 * TextOut::kBufferSize);
            for (const int slot : slots)
                EXPECT_FALSE(file_exists(temporary_name(target, slot))) << "slot " << slot;
            // The listing also catches a leftover under a name that the loop above does not ask
            // about, such as the one this conversion used itself.
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"map_YORL"});
        }
    }
}

TEST(output_file, a_temporary_file_in_use_or_just_written_is_left_alone) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "unnamed " << unnamed);
        TempDir dir;
        const std::string target = dir.file("map_YORL");
        write_file(target, "earlier output");
        // One another writer holds open, and one written a moment ago.
        const int held = SystemFileOps{}.create(temporary_name(target, 0));
        // Slot 0 stays open until the checks are done and is made to look old, so its being open
        // is all that protects it. Slot 1 is the reverse: nobody holds it, and just its recent
        // time protects it.
        ASSERT_GE(held, 0);
#ifdef _WIN32
        // The time is set through the descriptor that is already open, not through the path as on
        // other systems.
        ASSERT_TRUE(test_support::age_open_file(held));
#else
        age(temporary_name(target, 0));
#endif
        write_file(temporary_name(target, 1), "fresh");
        FailingFileOps ops(-1, unnamed);
        // The conversion must still succeed: with slots 0 and 1 occupied it has to pass on to a
        // further name whenever it needs one.
        ASSERT_TRUE(write_output_file(target, write_big, ops));
        EXPECT_EQ(read_file(target).size(), 3 * TextOut::kBufferSize);
        EXPECT_TRUE(file_exists(temporary_name(target, 0)));
        EXPECT_EQ(read_file(temporary_name(target, 1)), "fresh");
        // Closed after the checks. Closed any earlier, slot 0 would be an old file that nobody
        // uses, which the clean-up may remove.
        SystemFileOps{}.close(held);
    }
}

#ifndef _WIN32

namespace {

// The real file calls, except that while the clean-up holds an abandoned temporary file, another
// clean-up removes it and a new writer takes its name for a document it is still writing (the
// writer's file stays open, as the writer's would).
class NameTakenDuringCleanUp : public test_support::SystemFileOps {
  public:
    explicit NameTakenDuringCleanUp(bool unnamed)
        : SystemFileOps(test_support::temporaries(unnamed)) {}
    // The other writer's file stays open for as long as this object lives, which covers the whole
    // conversion and the checks after it.
    ~NameTakenDuringCleanUp() override {
        if (writer_ >= 0)
            SystemFileOps{}.close(writer_);
    }
    // Lets the test make sure that the exchange took place; without it a clean-up that skipped the
    // file would pass unnoticed.
    int swaps = 0;

  protected:
    // Called between the moment the clean-up has opened an abandoned file and the moment it
    // removes it. The swap happens once, as later calls find writer_ already set.
    void holding_abandoned_file(const std::string& path) override {
        if (writer_ >= 0)
            return;
        // Remove first, then create: the path now leads to a different file from the one the
        // clean-up holds. Writing into the existing file would leave it the same file and test
        // nothing.
        std::filesystem::remove(path);
        writer_ = SystemFileOps{}.create(path);
        ASSERT_GE(writer_, 0);
        ASSERT_TRUE(SystemFileOps{}.write(writer_, "half a document", 15));
        ++swaps;
    }

  private:
    int writer_ = -1;
};

}  // namespace

// The clean-up opened the old file, but by the time it acts the name belongs to someone else.
// Going by the path alone it would delete a document in progress, so it has to notice that the
// name no longer leads to the file it holds.
TEST(output_file, the_clean_up_never_removes_a_name_that_passed_to_another_writer) {
    for (const bool unnamed : {true, false}) {
        if (unnamed && !has_unnamed_files())
            continue;
        SCOPED_TRACE(::testing::Message() << "unnamed " << unnamed);
        TempDir dir;
        const std::string target = dir.file("map_YORL");
        write_file(target, "earlier output");
        write_file(temporary_name(target, 0), "left by a killed conversion");
        age(temporary_name(target, 0));
        NameTakenDuringCleanUp ops(unnamed);
        ASSERT_TRUE(write_output_file(target, write_big, ops));
        // Without exactly one swap the two checks below would say nothing about the race, so the
        // test stops here.
        ASSERT_EQ(ops.swaps, 1);
        // The other writer's file keeps its name, and the document is whole.
        EXPECT_EQ(read_file(temporary_name(target, 0)), "half a document");
        EXPECT_EQ(read_file(target).size(), 3 * TextOut::kBufferSize);
    }
}

// The new document is a new file, so mode, owner and group do not carry over by themselves; they
// have to be copied from the file being replaced. The read-only case shows that this works without
// opening the earlier file for writing.
TEST(output_file, a_replaced_document_keeps_the_earlier_ones_permissions_and_owner) {
    const bool may_give_away = ::geteuid() == 0;
    const struct {
        const char* what;
        bool earlier;
        mode_t mode;
        bool other_owner;
    } cases[] = {
        {"private", true, 0600, false},           {"readable by the group", true, 0640, false},
        {"read-only", true, 0444, false},         {"another user's", true, 0640, true},
        {"no earlier document", false, 0, false},
    };
    constexpr uid_t kOther = 65534;
    for (const bool unnamed : {true, false}) {
        for (const auto& c : cases) {
            if (c.other_owner && !may_give_away)
                continue;  // only root may give a file to another user
            SCOPED_TRACE(::testing::Message() << c.what << ", unnamed " << unnamed);
            TempDir dir;
            const std::string target = dir.file("map_YORL");
            // A document written where there was none takes the process's own permissions.
            write_file(dir.file("fresh"), "");
            // A throwaway file shows what mode and group a new file gets in this folder, so the
            // test need not assume a file mode mask. It is removed before the conversion.
            struct stat fresh {};
            ASSERT_EQ(::stat(dir.file("fresh").c_str(), &fresh), 0);
            std::filesystem::remove(dir.file("fresh"));
            if (c.earlier) {
                write_file(target, "earlier output");
                ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
                if (c.other_owner) {
                    ASSERT_EQ(::chown(target.c_str(), kOther, kOther), 0);
                }
            }
            FailingFileOps ops(-1, unnamed);
            ASSERT_TRUE(write_output_file(target, write_big, ops));
            struct stat written {};
            ASSERT_EQ(::stat(target.c_str(), &written), 0);
            EXPECT_EQ(read_file(target).size(), 3 * TextOut::kBufferSize);
            // st_mode also holds the kind of file; the mask keeps just the permission bits and the
            // set-id and sticky bits. With an earlier document they must be its own, without one
            // those of the fresh file.
            EXPECT_EQ(written.st_mode & 07777, c.earlier ? c.mode : fresh.st_mode & 07777);
            EXPECT_EQ(written.st_uid, c.other_owner ? kOther : ::geteuid());
            // Compared with the fresh file and not with the process's group, because a folder can
            // hand its own group to files made in it.
            EXPECT_EQ(written.st_gid, c.other_owner ? kOther : fresh.st_gid);
        }
    }
}

#endif

namespace {

// The real file calls, recording the order of the calls that make a document lasting.
class RecordingOps : public test_support::SystemFileOps {
  public:
    explicit RecordingOps(bool unnamed) : SystemFileOps(test_support::temporaries(unnamed)) {}
    // Holds the calls overridden below in the order they came. Writes and closes are not recorded,
    // so the lists do not depend on how many pieces a document goes out in.
    std::vector<std::string> calls;
    int create(const std::string& path) override {
        calls.push_back("create");
        return SystemFileOps::create(path);
    }
    bool sync(int fd) override {
        calls.push_back("sync");
        return SystemFileOps::sync(fd);
    }
    bool link(int fd, const std::string& path) override {
        calls.push_back("link");
        return SystemFileOps::link(fd, path);
    }
    bool rename(const std::string& source, const std::string& target) override {
        calls.push_back("rename");
        return SystemFileOps::rename(source, target);
    }
    void sync_directory(const std::string& directory) override {
        calls.push_back("sync directory");
        SystemFileOps::sync_directory(directory);
    }
};

}  // namespace

// Synced after its name appeared, a document could be found incomplete under that name after a
// power failure; the folder is synced last so that the name itself lasts. An unnamed file that
// replaces an output is linked twice: the first link is refused because the target exists, the
// second takes a temporary name, and the rename puts that over the target. The named way makes no
// such difference.
TEST(output_file, the_document_reaches_the_disk_before_its_name_and_the_name_after) {
    const struct {
        bool unnamed;
        bool earlier;
        std::vector<std::string> calls;
    } cases[] = {
        {true, false, {"sync", "link", "sync directory"}},
        {true, true, {"sync", "link", "link", "rename", "sync directory"}},
        {false, false, {"create", "sync", "rename", "sync directory"}},
        {false, true, {"create", "sync", "rename", "sync directory"}},
    };
    for (const auto& c : cases) {
        if (c.unnamed && !has_unnamed_files())
            continue;
        SCOPED_TRACE(::testing::Message() << "unnamed " << c.unnamed << ", earlier " << c.earlier);
        TempDir dir;
        if (c.earlier)
            write_file(dir.file("map_YORL"), "earlier output");
        RecordingOps ops(c.unnamed);
        ASSERT_TRUE(write_output_file(dir.file("map_YORL"), write_big, ops));
        // Compares the whole list, so an extra call, a lost one or a changed order fails alike.
        EXPECT_EQ(ops.calls, c.calls);
    }
}

#ifdef _WIN32

TEST(output_file, replacing_a_large_output_leaves_no_handle_behind) {
    TempDir dir;
    const std::string target = dir.file("big_YORL");
    for (int round = 0; round < 3; ++round) {
        // Five mebibytes, with another letter each round, so a round that left the old contents in
        // place could not pass for a new one.
        write_file(target, std::string(5 << 20, static_cast<char>('a' + round)));
        ASSERT_TRUE(write_output_file(target, [](TextOut& out) { out.put("new\n"); }));
        EXPECT_EQ(read_file(target), "new\r\n");
        // Asked right after each replacement, while a handle that was closed late or not at all
        // would still be found.
        EXPECT_FALSE(test_support::held_open(target)) << "round " << round;
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"big_YORL"});
}

#else

namespace {

// Descriptors of this process that name a deleted file.
int deleted_files_open() {
    // Each entry of /proc/self/fd is a link to what the descriptor has open, and Linux adds "
    // (deleted)" to the path once the file has lost its name. The error code is passed because an
    // entry can vanish between listing and reading; such an entry is not counted.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string link = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && link.ends_with(" (deleted)"))
            ++count;
    }
    return count;
}

}  // namespace

TEST(output_file, replacing_a_large_output_leaves_no_descriptor_behind) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "unnamed " << unnamed);
        TempDir dir;
        const std::string target = dir.file("big_YORL");
        // Taken before the first round and compared at the end, so descriptors of deleted files
        // that the test program already had do not count.
        const int before = deleted_files_open();
        SystemFileOps real(test_support::temporaries(unnamed));
        for (int round = 0; round < 3; ++round) {
            // The rename takes away the old file's last name. Were a descriptor still open on it,
            // its five mebibytes would stay on the disk, and the count would rise with every
            // round.
            write_file(target, std::string(5 << 20, static_cast<char>('a' + round)));
            ASSERT_TRUE(write_output_file(
                target, [](TextOut& out) { out.put("new\n"); }, real));
            EXPECT_EQ(read_file(target), "new\r\n");
        }
        EXPECT_EQ(deleted_files_open(), before);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"big_YORL"});
    }
}

#endif
