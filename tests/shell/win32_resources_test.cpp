// The Windows dialog's resources agree with what the Qt dialog is built from: the template's
// caption, font, size and controls with the dialog table, the icon file with the program icon.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "shell/dialog_table.h"
#include "shell/program_icon.h"
#include "support/files.h"

namespace {

const std::string kResources = std::string(YORL_SOURCE_DIR) + "/src/platform/win32_dialog/";

struct TemplateControl {
    int id;
    std::string text;
    DialogRect units;
};

}  // namespace

TEST(win32_resources, dialog_template_holds_the_controls_of_the_dialog_table) {
    const std::string script = test_support::read_file(kResources + "converter.rc");
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(script, m, std::regex(R"re(\n102 DIALOGEX 0, 0, (\d+), (\d+)\n)re")));
    EXPECT_EQ(std::stoi(m[1]), kDialogWidthUnits);
    EXPECT_EQ(std::stoi(m[2]), kDialogHeightUnits);
    EXPECT_NE(script.find("\nCAPTION \"" + std::string(kDialogCaption) + "\"\n"),
              std::string::npos);
    EXPECT_NE(script.find("\nFONT 10, \"Arial\", 400, 0, 0x0\n"), std::string::npos);
    EXPECT_NE(script.find("\n101 ICON \"program_icon.ico\"\n"), std::string::npos);

    // Every control line, in the template's order.
    const std::regex button(R"re(^ +PUSHBUTTON "([^"]*)", (\d+), (\d+), (\d+), (\d+), (\d+)$)re");
    const std::regex edit(R"re(^ +EDITTEXT (\d+), (\d+), (\d+), (\d+), (\d+), .*$)re");
    std::vector<TemplateControl> controls;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, m, button)) {
            controls.push_back(
                {std::stoi(m[2]),
                 m[1],
                 {std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])}});
        } else if (std::regex_match(line, m, edit)) {
            controls.push_back(
                {std::stoi(m[1]),
                 "",
                 {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])}});
        } else {
            EXPECT_EQ(line.find("CONTROL"), std::string::npos) << line;
        }
    }
    ASSERT_EQ(controls.size(), kDialogControls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const DialogControl& table = kDialogControls[i];
        SCOPED_TRACE(table.id);
        EXPECT_EQ(controls[i].id, table.id);
        EXPECT_EQ(controls[i].text, table.text);
        EXPECT_EQ(controls[i].units.x, table.units.x);
        EXPECT_EQ(controls[i].units.y, table.units.y);
        EXPECT_EQ(controls[i].units.width, table.units.width);
        EXPECT_EQ(controls[i].units.height, table.units.height);
    }
}

TEST(win32_resources, icon_file_is_the_program_icon) {
    const std::string icon = program_icon_file();
    ASSERT_EQ(icon.size(), 22u + 40 + 64 + 512 + 128);
    // One 32 x 32 picture in 16 colours, the palette in blue, green, red order.
    EXPECT_EQ(icon.substr(0, 10), std::string("\0\0\1\0\1\0\x20\x20\x10\0", 10));
    EXPECT_EQ(icon.substr(22 + 40 + 4 * 9, 4), std::string("\0\0\xff\0", 4)) << "bright red";
    EXPECT_EQ(test_support::read_file(kResources + "program_icon.ico"), icon)
        << "make it again with: shell_write_icon src/platform/win32_dialog/program_icon.ico";
}
