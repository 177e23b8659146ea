// The system's output file calls: new files, replacing a target, and the names they take.
#include "platform/output_files.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/windows_files.h"

using test_support::TempDir;

namespace {

namespace fs = std::filesystem;

// The UTF-8 bytes of a name, as the calls take it.
std::string utf8(std::u8string_view name) {
    return {name.begin(), name.end()};
}

// The content of a file, found by its UTF-8 name: the file calls under test are not used to look.
std::string content(const TempDir& dir, std::u8string_view name) {
    std::ifstream in(fs::path(dir.path()) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const TempDir& dir, std::u8string_view name) {
    std::error_code ignored;
    return fs::exists(fs::path(dir.path()) / name, ignored);
}

}  // namespace

TEST(output_files, a_new_file_is_written_and_replaces_its_target_under_any_name) {
    // Names outside ASCII go in as UTF-8 and must arrive as the same characters.
    TempDir dir;
    const std::u8string temp = u8".\u00e9t\u00e9-tmp";
    const std::u8string target = u8"\u00cele-\u65e5\u672c_YORL";
    std::ofstream(fs::path(dir.path()) / target, std::ios::binary) << "earlier output";
    SystemFileOps ops;

    const int fd = ops.create(dir.path() + utf8(temp));
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_EQ(ops.create(dir.path() + utf8(temp)), -1);  // the name is taken
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(ops.write(fd, "new ", 4));
    EXPECT_TRUE(ops.write(fd, "document", 8));
    EXPECT_TRUE(ops.sync(fd));
    EXPECT_TRUE(ops.close(fd));
    EXPECT_EQ(content(dir, temp), "new document");

    ASSERT_TRUE(ops.rename(dir.path() + utf8(temp), dir.path() + utf8(target)));
    EXPECT_EQ(content(dir, target), "new document");
    EXPECT_FALSE(exists(dir, temp));
    ops.remove(dir.path() + utf8(target));
    EXPECT_FALSE(exists(dir, target));
}

TEST(output_files, a_file_in_a_missing_folder_is_not_created) {
    TempDir dir;
    errno = 0;
    EXPECT_EQ(SystemFileOps{}.create(dir.file("missing/out_YORL")), -1);
    EXPECT_EQ(errno, ENOENT);
}

#ifndef _WIN32

namespace {

// The real calls, with something done by other writers while remove_if_abandoned holds the
// abandoned file.
class Interleaved : public SystemFileOps {
  public:
    std::function<void(const std::string&)> meanwhile;

  protected:
    void holding_abandoned_file(const std::string& path) override { meanwhile(path); }
};

void age(const std::string& path) {
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
}

}  // namespace

TEST(output_files, the_clean_up_removes_only_the_abandoned_file_it_holds) {
    // Between the clean-up's open and its lock, another clean-up can remove the same file and a
    // new writer take the name; or the name can pass to another file while the lock is held.
    // Only the file held ever goes.
    const struct {
        const char* what;
        std::function<void(const std::string&)> meanwhile;
        const char* left;  // what the name holds afterwards, or null for nothing
    } cases[] = {
        {"nothing", [](const std::string&) {}, nullptr},
        {"a new writer's file takes the name",
         [](const std::string& path) {
             fs::remove(path);
             test_support::write_file(path, "a new writer's");
         },
         "a new writer's"},
        {"another file is renamed to the name",
         [](const std::string& path) {
             test_support::write_file(path + ".other", "another file");
             fs::rename(path + ".other", path);
         },
         "another file"},
        {"the name goes", [](const std::string& path) { fs::remove(path); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string temp = dir.file(".leftover.tmp");
        test_support::write_file(temp, "left by a killed conversion");
        age(temp);
        Interleaved ops;
        bool called = false;
        ops.meanwhile = [&](const std::string& path) {
            called = true;
            c.meanwhile(path);
        };
        EXPECT_TRUE(ops.remove_if_abandoned(temp));
        EXPECT_TRUE(called);
        if (c.left == nullptr) {
            EXPECT_TRUE(dir.entries().empty());
        } else {
            EXPECT_EQ(test_support::read_file(temp), c.left);
            EXPECT_EQ(dir.entries(), std::vector<std::string>{".leftover.tmp"});
        }
    }
}

TEST(output_files, the_clean_up_leaves_files_in_use_fresh_or_not_plain) {
    TempDir dir;
    Interleaved ops;
    ops.meanwhile = [](const std::string&) { FAIL() << "a file that is not abandoned was held"; };
    // A writer's file, open and old; a file just written; a folder and a link, old.
    const int writer = SystemFileOps{}.create(dir.file("in_use"));
    ASSERT_GE(writer, 0);
    age(dir.file("in_use"));
    test_support::write_file(dir.file("fresh"), "fresh");
    fs::create_directory(dir.file("folder"));
    test_support::write_file(dir.file("linked"), "linked");
    fs::create_symlink(dir.file("linked"), dir.file("link"));
    age(dir.file("folder"));
    age(dir.file("linked"));
    for (const char* name : {"in_use", "fresh", "folder", "link"}) {
        EXPECT_TRUE(ops.remove_if_abandoned(dir.file(name))) << name;
    }
    EXPECT_FALSE(ops.remove_if_abandoned(dir.file("missing")));
    EXPECT_EQ(dir.entries(),
              (std::vector<std::string>{"folder", "fresh", "in_use", "link", "linked"}));
    SystemFileOps{}.close(writer);
}

#else

namespace {

// Opens path the way another program might; share is what that program lets others do.
HANDLE open_as_other_program(const std::string& path, DWORD share) {
    return ::CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

TEST(output_files, a_file_being_written_is_in_use_for_every_other_open) {
    TempDir dir;
    const int fd = SystemFileOps{}.create(dir.file("out.tmp"));
    ASSERT_GE(fd, 0);
    const HANDLE other = open_as_other_program(
        dir.file("out.tmp"), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (other != INVALID_HANDLE_VALUE)
        ::CloseHandle(other);
    EXPECT_TRUE(SystemFileOps{}.close(fd));
}

TEST(output_files, a_read_only_target_or_one_held_open_is_not_replaced) {
    const struct {
        const char* what;
        bool read_only;
        bool held;
        int error;  // errno, which gives the reason the user reads
    } cases[] = {
        {"read-only", true, false, EROFS},
        {"held open by another program", false, true, EBUSY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        test_support::write_file(dir.file("new.tmp"), "new document");
        test_support::write_file(dir.file("out_YORL"), "earlier output");
        if (c.read_only) {
            ASSERT_TRUE(
                ::SetFileAttributesA(dir.file("out_YORL").c_str(), FILE_ATTRIBUTE_READONLY));
        }
        // A viewer that lets others read but not delete or rename the file.
        const HANDLE viewer = c.held ? open_as_other_program(dir.file("out_YORL"), FILE_SHARE_READ)
                                     : INVALID_HANDLE_VALUE;
        if (c.held) {
            ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
        }

        errno = 0;
        EXPECT_FALSE(SystemFileOps{}.rename(dir.file("new.tmp"), dir.file("out_YORL")));
        EXPECT_EQ(errno, c.error);
        if (viewer != INVALID_HANDLE_VALUE)
            ::CloseHandle(viewer);
        EXPECT_EQ(test_support::read_file(dir.file("out_YORL")), "earlier output");
        // The new file stays for the caller to remove.
        EXPECT_EQ(test_support::read_file(dir.file("new.tmp")), "new document");
        ::SetFileAttributesA(dir.file("out_YORL").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(output_files, a_target_held_open_for_a_moment_is_replaced_once_it_is_free) {
    // As a virus scanner holds a new file for a moment: the replacement is tried again for a
    // while before it counts as failed.
    TempDir dir;
    test_support::write_file(dir.file("new.tmp"), "new document");
    test_support::write_file(dir.file("out_YORL"), "earlier output");
    test_support::HeldOpen scanner(dir.file("out_YORL"));
    ASSERT_TRUE(scanner.is_open());
    const auto start = std::chrono::steady_clock::now();
    std::jthread release([&scanner] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        scanner.release();
    });
    EXPECT_TRUE(SystemFileOps{}.rename(dir.file("new.tmp"), dir.file("out_YORL")));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    release.join();
    EXPECT_EQ(test_support::read_file(dir.file("out_YORL")), "new document");
    EXPECT_FALSE(test_support::file_exists(dir.file("new.tmp")));
}

#endif
