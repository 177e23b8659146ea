// Console output on Windows: text written as the console shows it, and anything but a console
// left to the byte stream.
#include <gtest/gtest.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/terminal.h"
#include "support/files.h"

namespace {

// The characters of the first row of a console screen buffer, up to count of them.
std::wstring first_row(HANDLE buffer, DWORD count) {
    std::wstring row(count, L'\0');
    DWORD read = 0;
    if (!::ReadConsoleOutputCharacterW(buffer, row.data(), count, COORD{0, 0}, &read))
        return {};
    row.resize(read);
    return row;
}

}  // namespace

TEST(terminal, a_console_shows_names_beyond_ascii_as_they_are) {
    // The tests may run without a console: then one is made for the test, with a screen buffer
    // that stands in for the window (the buffer is read back, as nobody watches it).
    const auto new_buffer = [] {
        return ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           CONSOLE_TEXTMODE_BUFFER, nullptr);
    };
    HANDLE buffer = new_buffer();
    // Under Wine a program started from a Unix shell shares a console that holds no screen
    // buffers; it leaves that one for a console of its own.
    if (buffer == INVALID_HANDLE_VALUE &&
        (::AllocConsole() || (::FreeConsole() && ::AllocConsole())))
        buffer = new_buffer();
    if (buffer == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "no console here, and none can be made: error " << ::GetLastError();
    DWORD mode = 0;
    if (!::GetConsoleMode(buffer, &mode)) {
        ::CloseHandle(buffer);
        GTEST_SKIP() << "the console made here takes no writes (Wine without a display)";
    }
    // Two-byte, three-byte and four-byte UTF-8 (a surrogate pair in UTF-16).
    const std::string text =
        "\xC3\x8Ele cass\xC3\xA9"
        "e \xE5\x9C\xB0 \xF0\x9F\x97\xBA.kol";
    EXPECT_TRUE(write_console(buffer, text));
    const std::wstring expected = L"\u00CEle cass\u00E9e \u5730 \U0001F5FA.kol";
    EXPECT_EQ(first_row(buffer, static_cast<DWORD>(expected.size())), expected);
    ::CloseHandle(buffer);
}

TEST(terminal, a_file_is_no_console_and_keeps_the_utf8_bytes) {
    test_support::TempDir dir;
    const std::string path = dir.file("out.txt");
    const HANDLE file = ::CreateFileW(test_support::path_of(path).c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(write_console(file, "\xC3\x89t\xC3\xA9"));
    ::CloseHandle(file);
    EXPECT_EQ(test_support::read_file(path), "");

    // Through the C library's stream, as the tool writes standard output when it is redirected.
    std::FILE* stream = ::_wfopen(test_support::path_of(path).c_str(), L"wb");
    ASSERT_NE(stream, nullptr);
    write_text(stream, "\xC3\x89t\xC3\xA9\r\n");
    std::fclose(stream);
    EXPECT_EQ(test_support::read_file(path), "\xC3\x89t\xC3\xA9\r\n");
}
