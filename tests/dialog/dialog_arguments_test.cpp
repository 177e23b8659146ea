// The converter dialog's arguments: --help and --version answered, everything else files and
// folders to convert.
#include "dialog/dialog_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The first argument alone decides: "-h" before a.kol asks for help, while a.kol before "--help"
// makes both of them paths. A leading "--" is dropped, which lets a file be called "--help"; a
// later one stays a path.
TEST(dialog_arguments, help_and_version_first_are_answered_and_anything_else_converts) {
    const struct {
        std::vector<std::string> arguments;
        DialogRequest request;
        std::vector<std::string> paths;
    } cases[] = {
        {{}, DialogRequest::convert, {}},
        {{"--help"}, DialogRequest::help, {}},
        {{"-h", "a.kol"}, DialogRequest::help, {}},
        {{"--version"}, DialogRequest::version, {}},
        {{"a.kol", "--help"}, DialogRequest::convert, {"a.kol", "--help"}},
        {{"--", "--help"}, DialogRequest::convert, {"--help"}},
        {{"maps/", "--"}, DialogRequest::convert, {"maps/", "--"}},
        {{"--helpful.kol"}, DialogRequest::convert, {"--helpful.kol"}},
    };
    for (const auto& c : cases) {
        // front() on an empty vector is undefined, so the row without arguments needs a label of
        // its own.
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(dialog_request(c.arguments), c.request) << shown;
        // Rows that ask for help or the version have no paths to compare, so their empty lists are
        // not checked.
        if (c.request == DialogRequest::convert) {
            EXPECT_EQ(dialog_paths(c.arguments), c.paths) << shown;
        }
    }
    EXPECT_TRUE(dialog_usage_text().starts_with("Usage: yorl-converter [--] [FILE|FOLDER]...\n"));
    EXPECT_EQ(dialog_version_text(), "yorl-converter " YORL_TEST_VERSION);
}
