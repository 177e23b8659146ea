// What the command-line tool makes of one file apart from its run: the conversion a name asks
// for, the scramble mask's value, the reason line of a file that cannot be read, and how a path
// and a report are shown.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/scramble_mask.h"
#include "cli/tool_conversion.h"
#include "cli/tool_output.h"
#include "commands/outcome_text.h"
#include "support/conversions.h"
#include "support/files.h"

using test_support::joined;
using test_support::TempDir;
using test_support::write_file;

TEST(cli_tool, each_conversion_is_found_by_its_own_name_and_only_by_it) {
    // The names a user types and the documents they give are checked through the tool itself
    // (yorl_convert_test); here, that every conversion the tool offers is reached by its name,
    // that no two share a name or are one conversion, and that a name is matched exactly.
    for (std::size_t i = 0; i < kConversions.size(); ++i) {
        const Conversion conversion = kConversions[i];
        EXPECT_EQ(conversion_named(conversion.name()), conversion) << conversion.name();
        EXPECT_FALSE(conversion.output_suffix().empty()) << conversion.name();
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(kConversions[j], conversion) << conversion.name();
            EXPECT_NE(kConversions[j].name(), conversion.name());
        }
        const std::string name(conversion.name());
        std::string upper = name;
        upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
        for (const std::string& near : {upper, name + " ", name.substr(0, name.size() - 1)})
            EXPECT_EQ(conversion_named(near), std::nullopt) << "'" << near << "'";
    }
    EXPECT_EQ(conversion_named("kolt"), std::nullopt);
    EXPECT_EQ(conversion_named(""), std::nullopt);
}

TEST(cli_tool, scramble_mask_accepts_0_to_127_decimal_or_hex) {
    const struct {
        const char* text;
        std::optional<std::uint8_t> mask;
    } cases[] = {{"0", 0},    {"127", 127}, {"0x5A", 0x5A},      {"0X7f", 0x7F},
                 {"128", {}}, {"0x80", {}}, {"-1", {}},          {"", {}},
                 {"0x", {}},  {"12a", {}},  {"99999999999", {}}, {" 5", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(parse_scramble_mask(c.text), c.mask) << c.text;
}

TEST(cli_tool, a_file_that_cannot_be_read_fails_with_the_reason_a_user_reads) {
    // The file calls fail for real; the reason line on standard error is the tool's own words
    // where the C libraries' differ, the system's own words in lower case otherwise.
    TempDir dir;
    std::filesystem::create_directories(test_support::path_of(dir.file("folder.kol")));
    write_file(dir.file("plain.kol"), "x");
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.file("missing.kol"), "no such file"},
        {dir.file("folder.kol"), "is a folder"},
#ifndef _WIN32
        // A folder on the way that is a file: a reason the tool leaves in the system's words.
        {joined(dir.file("plain.kol"), "inner.kol"), "not a directory"},
#endif
    };
    for (const auto& c : cases) {
        const ConversionResult r = convert_one(kKoltMap, c.path, std::nullopt);
        EXPECT_TRUE(r.failed) << c.path;
        EXPECT_EQ(r.messages, "yorl-convert: " + c.path + ": " + c.reason + "\n") << c.path;
    }
#ifndef _WIN32
    // Links that lead to each other without end.
    std::filesystem::create_symlink(dir.file("b.kol"), dir.file("a.kol"));
    std::filesystem::create_symlink(dir.file("a.kol"), dir.file("b.kol"));
    const ConversionResult loop = convert_one(kKoltMap, dir.file("a.kol"), std::nullopt);
    EXPECT_TRUE(loop.failed);
    EXPECT_EQ(loop.messages, "yorl-convert: " + dir.file("a.kol") + ": a link loop\n");
#endif
    EXPECT_EQ(reason_for({}), "") << "no error, no reason";
}

TEST(cli_tool, control_characters_of_a_path_are_escaped_in_the_tools_lines) {
    const struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {"maps/island.kol", "maps/island.kol"},
        {"a\nb.kol", "a\\nb.kol"},
        {"tab\there.kol", "tab\\there.kol"},
        {"cr\r.kol", "cr\\r.kol"},
        {"\x1b]0;title\x07.kol", "\\x1b]0;title\\x07.kol"},
        {std::string("nul\0.kol", 8), "nul\\x00.kol"},
        {"del\x7f.kol", "del\\x7f.kol"},
        // U+009B, a terminal's command introducer, and U+00E9, a letter, in UTF-8.
        {"csi\xc2\x9b.kol", "csi\\xc2\\x9b.kol"},
        {"\xc3\xa9t\xc3\xa9.kol", "\xc3\xa9t\xc3\xa9.kol"},
        // A backslash of a Windows path stays as it is.
        {"C:\\Maps\\island.kol", "C:\\Maps\\island.kol"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(path_for_terminal(c.path), c.shown) << c.shown;
    // The tool's own lines show the path so; the line of a folder's problem and the name above
    // a report too.
    EXPECT_EQ(folder_result({"a\nb", "no files to convert", false, {}}).messages,
              "yorl-convert: a\\nb: no files to convert\n");
    EXPECT_EQ(report_output("** Map File **\r\n", "a\tb.kol", true, true),
              std::string("==> a\\tb.kol <==") + std::string(kOutputLineBreak) + "** Map File **" +
                  std::string(kOutputLineBreak) + std::string(kOutputLineBreak));
}
