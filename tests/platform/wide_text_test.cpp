// Between UTF-8 and the UTF-16 of the wide Windows calls: the texts of the dialog, the program's
// arguments and the paths of the file calls, which take no text that is not UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "platform/source_file.h"
#include "platform/terminal.h"
#include "platform/wide_text_win32.h"
#include "platform/windows_path_win32.h"

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Texts the two ends agree on, each way.
const struct {
    const char* what;
    std::string utf8;
    std::wstring utf16;
} kValid[] = {
    {"empty", "", L""},
    {"ASCII", "island.kol", L"island.kol"},
    {"two-byte", "\xC3\x8Ele", L"\u00CEle"},
    {"three-byte", "\xE5\x9C\xB0\xE5\x9B\xB3", L"\u5730\u56F3"},
    {"surrogate pair", "\xF0\x9F\x97\xBA.map", L"\xD83D\xDDFA.map"},
    {"a zero inside", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
};

}  // namespace

TEST(wide_text, valid_texts_convert_both_ways) {
    for (const auto& c : kValid) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16);
        EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8);
        std::error_code error = std::make_error_code(std::errc::io_error);  // cleared on success
        EXPECT_EQ(utf16_from_utf8(c.utf8, error), c.utf16);
        EXPECT_FALSE(error) << error.message();
    }
}

TEST(wide_text, what_is_not_unicode_becomes_the_replacement_character_or_is_refused) {
    const struct {
        const char* what;
        std::string utf8;
        std::wstring utf16;
    } from_utf8[] = {
        {"a byte that starts nothing", "a\xFF!", L"a\uFFFD!"},
        {"a byte that only continues", "\x80z", L"\uFFFDz"},
    };
    for (const auto& c : from_utf8) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16);
        // The strict conversion refuses the same text.
        std::error_code error;
        EXPECT_EQ(utf16_from_utf8(c.utf8, error), L"");
        EXPECT_EQ(error, std::make_error_code(std::errc::illegal_byte_sequence));
    }
    EXPECT_EQ(utf8_from_utf16(std::wstring(L"a\xD800")), "a" + kReplacement) << "lone surrogate";
    EXPECT_EQ(utf8_from_utf16(std::wstring(L"\xDC00z")), kReplacement + "z") << "lone surrogate";
}

TEST(wide_text, the_arguments_arrive_in_utf8) {
    std::vector<std::wstring> wide = {L"yorl-convert.exe", L"", L"\u00CEle des Morts.kol",
                                      L"\xD800.map"};
    std::vector<wchar_t*> argv;
    for (std::wstring& argument : wide)
        argv.push_back(argument.data());
    const std::vector<std::string> arguments =
        utf8_arguments(static_cast<int>(argv.size()), argv.data());
    const std::vector<std::string> expected = {"yorl-convert.exe", "", "\xC3\x8Ele des Morts.kol",
                                               kReplacement + ".map"};
    EXPECT_EQ(arguments, expected);
}

TEST(wide_text, a_path_that_is_not_utf8_is_refused_not_replaced) {
    // With the replacement character the path would name another file than the one asked for.
    for (const std::string& path : {std::string("a\xFF.kol"), std::string("C:\\maps\\\xE5\x9C")}) {
        std::error_code error;
        EXPECT_EQ(wide_path(path, error), L"") << path;
        EXPECT_EQ(error, std::make_error_code(std::errc::illegal_byte_sequence)) << path;
        EXPECT_EQ(open_source_file(path, error), nullptr) << path;
        EXPECT_EQ(error, std::make_error_code(std::errc::illegal_byte_sequence)) << path;
    }
    std::error_code error;
    EXPECT_EQ(wide_path("C:\\maps\\\xC3\x8Ele.kol", error), L"C:\\maps\\\u00CEle.kol");
    EXPECT_FALSE(error) << error.message();
}
