// Opening a source file, and reading it through a window: seeks, large reads, files that end
// early.
#include "platform/source_file.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/piece_source.h"

using test_support::PieceSource;
using test_support::TempDir;

namespace {

// Byte i holds i % 251, so below offset 251 a byte's value is its own offset, and offset 650 holds
// 148. A repeat of 251 lines up with none of the window sizes used here, so bytes taken from the
// wrong place show up unless they are off by a multiple of 251.
std::string counting_bytes(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// A source that counts the reads and seeks it is asked for.
class CountingSource : public PieceSource {
  public:
    using PieceSource::PieceSource;
    std::size_t read(std::uint8_t* dest, std::size_t size) override {
        ++reads;
        return PieceSource::read(dest, size);
    }
    // A refused seek is counted too, and it returns before the base class is asked, so the
    // source's own position stays where it was.
    bool seek(std::uint64_t offset) override {
        ++seeks;
        return !fail_seek && PieceSource::seek(offset);
    }
    int reads = 0;
    int seeks = 0;
    bool fail_seek = false;
};

}  // namespace

TEST(source_file, a_regular_file_opens_with_its_length_and_reads_and_seeks) {
    TempDir dir;
    test_support::write_file(dir.file("a.map"), "0123456789");
    std::error_code error;
    const auto source = open_source_file(dir.file("a.map"), error);
    ASSERT_NE(source, nullptr) << error.message();
    EXPECT_FALSE(error);
    EXPECT_EQ(source->size(), 10u);
    std::uint8_t bytes[4] = {};
    ASSERT_TRUE(source->seek(6));
    EXPECT_EQ(source->read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, bytes + 4), "6789");
    // The seek to 6 and the read of 4 used up all 10 bytes; at the end a read gives 0.
    EXPECT_EQ(source->read(bytes, 4), 0u);
}

TEST(source_file, what_is_not_a_readable_regular_file_fails_with_its_reason) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder"));
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
#endif
    const struct {
        std::string name;
        std::errc reason;
    } cases[] = {
        {"missing", std::errc::no_such_file_or_directory},
        {"folder", std::errc::is_a_directory},
#ifndef _WIN32
        {"pipe", std::errc::invalid_argument},  // opened without waiting for a writer
#endif
        {"missing/a.map", std::errc::no_such_file_or_directory},
    };
    for (const auto& c : cases) {
        std::error_code error;
        EXPECT_EQ(open_source_file(dir.file(c.name), error), nullptr) << c.name;
        // Two error codes are equal only when both category and value match, so the reason has to
        // come back in the generic category on every platform, not as a system code.
        EXPECT_EQ(error, std::make_error_code(c.reason)) << c.name;
    }
}

#ifdef _WIN32
TEST(source_file, a_device_or_a_pipe_fails_at_once) {
    // A pipe whose server waits and never writes: opening it must not wait for the server.
    const std::string pipe =
        "\\\\.\\pipe\\yorl-source-test-" + std::to_string(::GetCurrentProcessId());
    // The pipe's name exists only while this handle is open, so the server is closed after the
    // loop; closed earlier, the open would meet a missing name instead of a pipe. The process id
    // in the name keeps simultaneous runs apart.
    const HANDLE server = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND,
                                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    for (const std::string& name : {std::string("NUL"), pipe}) {
        std::error_code error;
        EXPECT_EQ(open_source_file(name, error), nullptr) << name;
        EXPECT_EQ(error, std::make_error_code(std::errc::invalid_argument)) << name;
    }
    ::CloseHandle(server);
}
#endif

TEST(source_file, a_name_outside_ascii_opens) {
    // The name goes in as UTF-8, as the file chooser hands it over.
    TempDir dir;
    const std::u8string name = u8"\u00cele-\u65e5\u672c.kol";
    // The path takes char8_t text as UTF-8 on every platform. The temporary stream is destroyed at
    // the end of the statement, so the four bytes are in the file before it is opened below.
    std::ofstream(std::filesystem::path(dir.path()) / name, std::ios::binary) << "KOLT";
    std::error_code error;
    const auto source = open_source_file(dir.path() + std::string(name.begin(), name.end()), error);
    ASSERT_NE(source, nullptr) << error.message();
    EXPECT_EQ(source->size(), 4u);
    std::uint8_t bytes[4] = {};
    EXPECT_EQ(source->read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, bytes + 4), "KOLT");
}

TEST(source_window, reads_and_seeks_give_the_file_bytes_through_any_window) {
    const std::string bytes = counting_bytes(1000);
    // The sizes run from a window smaller than the three bytes taken below to one that is larger
    // than the whole 1000-byte file.
    for (const std::size_t window : {1u, 7u, 64u, 4096u}) {
        for (const std::size_t piece : {1u, 5u, 1000u}) {
            SCOPED_TRACE(::testing::Message() << "window " << window << ", piece " << piece);
            PieceSource source(bytes, piece);
            SourceWindow in(source, window);
            std::vector<std::uint8_t> got(300);
            ASSERT_TRUE(in.seek(650));
            EXPECT_EQ(in.position(), 650u);
            EXPECT_EQ(in.read(got), 300u);  // larger than most windows: straight into got
            EXPECT_EQ(std::string(got.begin(), got.end()), bytes.substr(650, 300));
            ASSERT_TRUE(in.seek(10));
            // With a window of 1 the three bytes must still lie side by side behind the pointer.
            const std::uint8_t* p = in.take(3);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(std::string(p, p + 3), bytes.substr(10, 3));
            // The take moved the position from 10 to 13, and the read must carry on from there
            // whether or not the window already holds the bytes that follow.
            EXPECT_EQ(in.read(got), 300u);
            EXPECT_EQ(std::string(got.begin(), got.end()), bytes.substr(13, 300));
            ASSERT_TRUE(in.seek(990));
            EXPECT_EQ(in.remaining(), 10u);
            EXPECT_EQ(in.read(got), 10u);  // the rest, and no more
            EXPECT_EQ(in.take(1), nullptr);
        }
    }
}

TEST(source_window, a_seek_inside_the_window_reads_nothing_again) {
    // The window is larger than the file, so the first request for 20 bytes can bring in all 100,
    // and the later seeks to 80 and 0 stay within what is held.
    CountingSource source(counting_bytes(100), 100);
    SourceWindow in(source, 4096);
    std::vector<std::uint8_t> got(20);
    EXPECT_EQ(in.read(got), 20u);
    ASSERT_TRUE(in.seek(80));
    EXPECT_EQ(in.read(got), 20u);
    ASSERT_TRUE(in.seek(0));
    EXPECT_EQ(in.read(got), 20u);
    // Byte 19 has the value 19; had the seek back to 0 been ignored, this would not be the byte
    // found.
    EXPECT_EQ(got[19], 19);
    EXPECT_EQ(source.reads, 1);
    EXPECT_EQ(source.seeks, 0);
}

TEST(source_window, a_refused_seek_fails_and_a_file_that_ends_early_ends_the_window) {
    CountingSource refusing(counting_bytes(100), 100);
    refusing.fail_seek = true;
    SourceWindow a(refusing, 8);
    // Nothing has been read yet, so offset 50 is not in the window and the source has to be asked;
    // its refusal becomes the result.
    EXPECT_FALSE(a.seek(50));

    PieceSource shorter(counting_bytes(100), 100, 30);  // lost its last 70 bytes
    SourceWindow b(shorter, 8);
    std::vector<std::uint8_t> got(50);
    EXPECT_EQ(b.read(got), 30u);
    // Counting from the full 100 bytes would leave 70, but once the source has run dry nothing
    // remains, so a caller that loops on the remaining bytes comes to an end.
    EXPECT_EQ(b.remaining(), 0u);
    EXPECT_EQ(b.take(1), nullptr);
}

TEST(source_window, skips_read_forward_and_fail_where_the_file_ends_early) {
    PieceSource source(counting_bytes(100), 7, 60);
    SourceWindow in(source, 16);
    // 101 is more than the 100 bytes the source announces, so the skip is refused before it moves
    // anything.
    EXPECT_FALSE(in.skip(101));
    EXPECT_EQ(in.position(), 0u);  // nothing consumed
    // The skip is longer than the 16-byte window, so it has to pass through several fills; the
    // byte taken next proves that it stopped exactly at 50.
    ASSERT_TRUE(in.skip(50));
    EXPECT_EQ(*in.take(1), 50);
    // The take left the position at 51, and 51 + 20 = 71 is within the announced 100 bytes, so
    // this failure comes from the data running out and not from the length check.
    EXPECT_FALSE(in.skip(20));  // the file stops at 60
}
