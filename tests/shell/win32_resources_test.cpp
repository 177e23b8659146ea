// The Windows dialog's resources agree with what the Qt dialog is built from: the template's
// caption, font, size and controls with the dialog table, the icon file with the program icon;
// the manifest asks for what the program needs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shell/dialog_table.h"
#include "shell/program_icon.h"
#include "support/files.h"

namespace {

const std::string kResources = std::string(YORL_SOURCE_DIR) + "/src/win32/";

// The template line of a control as the dialog table gives it: the whole line of a button, the
// start of the report box's line (its styles follow).
std::string template_line(const DialogControl& c) {
    const std::string place = std::to_string(c.units.x) + ", " + std::to_string(c.units.y) + ", " +
                              std::to_string(c.units.width) + ", " + std::to_string(c.units.height);
    if (c.id == ID_REPORT_BOX)
        return "    EDITTEXT " + std::to_string(c.id) + ", " + place + ", ";
    return "    PUSHBUTTON \"" + std::string(c.text) + "\", " + std::to_string(c.id) + ", " + place;
}

}  // namespace

TEST(win32_resources, dialog_template_holds_the_controls_of_the_dialog_table) {
    const std::string script = test_support::read_file(kResources + "converter_win32.rc");
    EXPECT_NE(script.find("\n102 DIALOGEX 0, 0, " + std::to_string(kDialogWidthUnits) + ", " +
                          std::to_string(kDialogHeightUnits) + "\n"),
              std::string::npos);
    EXPECT_NE(script.find("\nCAPTION \"" + std::string(kDialogCaption) + "\"\n"),
              std::string::npos);
    EXPECT_NE(script.find("\nFONT 10, \"Arial\", 400, 0, 0x0\n"), std::string::npos);
    EXPECT_NE(script.find("\n101 ICON \"program_icon.ico\"\n"), std::string::npos);

    // Owned by the hidden owner window, the dialog asks for its taskbar button.
    EXPECT_NE(script.find("\nEXSTYLE WS_EX_APPWINDOW\n"), std::string::npos);

    // Every control line: each control of the table once, with its place and size. (Their order,
    // the Tab key's, is checked on the running dialog.)
    std::vector<std::string> controls;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("PUSHBUTTON") != std::string::npos ||
            line.find("EDITTEXT") != std::string::npos ||
            line.find("CONTROL") != std::string::npos) {
            controls.push_back(line);
        }
    }
    ASSERT_EQ(controls.size(), kDialogControls.size());
    for (const DialogControl& table : kDialogControls) {
        SCOPED_TRACE(table.id);
        const std::string expected = template_line(table);
        int found = 0;
        for (const std::string& line : controls) {
            if (table.id == ID_REPORT_BOX ? line.starts_with(expected) : line == expected)
                ++found;
        }
        EXPECT_EQ(found, 1) << expected;
    }
}

TEST(win32_resources, manifest_asks_for_display_scaling_per_monitor) {
    const std::string manifest = test_support::read_file(kResources + "converter_win32.manifest");
    for (const char* setting :
         {"<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm"
          "</dpiAware>",
          "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "PerMonitorV2, PerMonitor</dpiAwareness>",
          "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"}) {
        EXPECT_NE(manifest.find(setting), std::string::npos) << setting;
    }
}

TEST(win32_resources, icon_file_is_the_program_icon) {
    const std::string icon = program_icon_file();
    ASSERT_EQ(icon.size(), 22u + 40 + 64 + 512 + 128);
    // One 32 x 32 picture in 16 colours, the palette in blue, green, red order.
    EXPECT_EQ(icon.substr(0, 10), std::string("\0\0\1\0\1\0\x20\x20\x10\0", 10));
    EXPECT_EQ(icon.substr(22 + 40 + 4 * 9, 4), std::string("\0\0\xff\0", 4)) << "bright red";
    EXPECT_EQ(test_support::read_file(kResources + "program_icon.ico"), icon)
        << "make it again with: shell_write_icon src/win32/program_icon.ico";
}
