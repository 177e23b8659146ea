// The Windows dialog's resources agree with what the Qt dialog is built from: the template's
// caption, font, size and controls with the dialog table, the icon file with the program icon;
// the manifest asks for what the program needs.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dialog/dialog_table.h"
#include "qt/program_icon.h"
#include "support/files.h"

namespace {

const std::string kResources = std::string(YORL_SOURCE_DIR) + "/src/win32/";

// The template line of a control as the dialog table gives it, at its place on the Windows dialog
// (the buttons in their even grid): the whole line of a button, the start of the report box's
// line (its styles follow).
std::string template_line(const DialogControl& c) {
    const DialogRect units = control_place(c);
    const std::string place = std::to_string(units.x) + ", " + std::to_string(units.y) + ", " +
                              std::to_string(units.width) + ", " + std::to_string(units.height);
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

// Per-monitor display scaling; and, as the command-line tool's, the UTF-8 code page and paths
// longer than MAX_PATH.
// Two rows of three buttons, all of one width, with equal gaps, as wide as the report box and
// below it.
TEST(win32_resources, the_buttons_stand_in_an_even_grid_under_the_report_box) {
    DialogRect report{};
    std::vector<DialogRect> buttons;
    for (const DialogControl& c : kDialogControls) {
        if (c.id == ID_REPORT_BOX)
            report = control_place(c);
        else
            buttons.push_back(control_place(c));
    }
    ASSERT_EQ(buttons.size(), 6u);
    std::vector<int> lefts;
    std::vector<int> tops;
    for (const DialogRect& b : buttons) {
        EXPECT_EQ(b.width, buttons.front().width);
        EXPECT_EQ(b.height, buttons.front().height);
        EXPECT_GE(b.y, report.y + report.height);
        EXPECT_LE(b.y + b.height, kDialogHeightUnits);
        lefts.push_back(b.x);
        tops.push_back(b.y);
    }
    std::sort(lefts.begin(), lefts.end());
    lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    ASSERT_EQ(lefts.size(), 3u);
    ASSERT_EQ(tops.size(), 2u);
    const int width = buttons.front().width;
    EXPECT_EQ(lefts[0], report.x);
    EXPECT_EQ(lefts[1] - (lefts[0] + width), lefts[2] - (lefts[1] + width));
    EXPECT_EQ(lefts[2] + width, report.x + report.width);
}

TEST(win32_resources, manifest_asks_for_display_scaling_utf8_and_long_paths) {
    const std::string manifest = test_support::read_file(kResources + "converter_win32.manifest");
    for (const char* setting :
         {"<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm"
          "</dpiAware>",
          "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "PerMonitorV2, PerMonitor</dpiAwareness>",
          "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
          "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8"
          "</activeCodePage>",
          "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
          "</longPathAware>"}) {
        EXPECT_NE(manifest.find(setting), std::string::npos) << setting;
    }
}

namespace {

std::uint32_t read16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes.at(at)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes.at(at + 1))) << 8;
}

std::uint32_t read32(const std::string& bytes, std::size_t at) {
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

// The pixels of a 32-bit icon bitmap of side x side pixels as 0xAARRGGBB, row by row from the
// top, and whether its mask hides each of them.
struct BitmapPixels {
    std::vector<QRgb> colours;
    std::vector<bool> hidden;
};

BitmapPixels pixels_of(const std::string& bitmap, int side) {
    const auto width = static_cast<std::size_t>(side);
    const std::size_t colours = 40;
    const std::size_t mask = colours + 4 * width * width;
    const std::size_t mask_row_size = (width + 31) / 32 * 4;
    BitmapPixels pixels;
    for (std::size_t y = 0; y < width; ++y) {
        const std::size_t row = width - 1 - y;
        for (std::size_t x = 0; x < width; ++x) {
            pixels.colours.push_back(read32(bitmap, colours + 4 * (row * width + x)));
            const auto bits =
                static_cast<std::uint8_t>(bitmap.at(mask + row * mask_row_size + x / 8));
            pixels.hidden.push_back((bits & (0x80 >> (x % 8))) != 0);
        }
    }
    return pixels;
}

std::vector<QRgb> pixels_of(const QImage& image) {
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y));
    }
    return pixels;
}

}  // namespace

TEST(win32_resources, icon_file_holds_the_program_icon_at_16_32_48_and_256_pixels) {
    const std::string icon = program_icon_file();
    EXPECT_EQ(test_support::read_file(kResources + "program_icon.ico"), icon)
        << "make it again with: qt_write_icon src/win32/program_icon.ico";
    ASSERT_GE(icon.size(), 6u);
    EXPECT_EQ(icon.substr(0, 4), std::string("\0\0\1\0", 4)) << "an icon file";
    const int sides[] = {16, 32, 48, 256};
    ASSERT_EQ(read16(icon, 4), std::size(sides));
    std::size_t end = 6 + 16 * std::size(sides);
    for (std::size_t i = 0; i < std::size(sides); ++i) {
        const int side = sides[i];
        SCOPED_TRACE(side);
        const std::size_t entry = 6 + 16 * i;
        // Sides of 256 are written as 0; no palette, one plane, 32 bits a pixel.
        const char side_byte = static_cast<char>(side & 0xFF);
        const std::string fields{side_byte, side_byte, 0, 0, 1, 0, 32, 0};
        EXPECT_EQ(icon.substr(entry, 8), fields);
        const std::size_t size = read32(icon, entry + 8);
        const std::size_t offset = read32(icon, entry + 12);
        EXPECT_EQ(offset, end) << "the pictures follow each other";
        ASSERT_LE(offset + size, icon.size());
        end = offset + size;
        const std::string picture = icon.substr(offset, size);
        const QImage drawn = program_icon_image(side);
        const auto last = static_cast<std::size_t>(side - 1);
        const auto middle = static_cast<std::size_t>(side / 2);
        const auto at = [&](std::size_t x, std::size_t y) { return y * (last + 1) + x; };
        if (side == 256) {
            // The large picture as PNG: its signature, and the drawn pixels without loss.
            ASSERT_GE(picture.size(), 8u);
            EXPECT_EQ(picture.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
            const QImage png = QImage::fromData(reinterpret_cast<const uchar*>(picture.data()),
                                                static_cast<int>(picture.size()), "PNG");
            ASSERT_FALSE(png.isNull());
            ASSERT_TRUE(png.hasAlphaChannel());
            const std::vector<QRgb> pixels = pixels_of(png.convertToFormat(QImage::Format_ARGB32));
            EXPECT_EQ(pixels, pixels_of(drawn));
            EXPECT_EQ(qAlpha(pixels.at(at(0, 0))), 0) << "corner transparent";
            EXPECT_EQ(qAlpha(pixels.at(at(middle, middle))), 255) << "centre opaque";
            continue;
        }
        // A 32-bit bitmap, its height counting the colour rows and the mask rows.
        EXPECT_EQ(read32(picture, 0), 40u);
        EXPECT_EQ(read32(picture, 4), static_cast<std::uint32_t>(side));
        EXPECT_EQ(read32(picture, 8), 2u * static_cast<std::uint32_t>(side)) << "colours and mask";
        EXPECT_EQ(read16(picture, 12), 1u);
        EXPECT_EQ(read16(picture, 14), 32u);
        EXPECT_EQ(read32(picture, 16), 0u) << "uncompressed";
        const std::size_t mask_size = (last + 1 + 31) / 32 * 4 * (last + 1);
        EXPECT_EQ(size, 40 + 4 * (last + 1) * (last + 1) + mask_size);
        const BitmapPixels pixels = pixels_of(picture, side);
        EXPECT_EQ(pixels.colours, pixels_of(drawn));
        EXPECT_EQ(qAlpha(pixels.colours.at(at(0, 0))), 0) << "corner transparent";
        EXPECT_EQ(qAlpha(pixels.colours.at(at(last, last))), 0) << "corner transparent";
        EXPECT_EQ(qAlpha(pixels.colours.at(at(middle, middle))), 255) << "centre opaque";
        // The mask hides the wholly transparent pixels, and only those.
        for (std::size_t p = 0; p < pixels.colours.size(); ++p)
            EXPECT_EQ(pixels.hidden.at(p), qAlpha(pixels.colours.at(p)) == 0) << p;
    }
    EXPECT_EQ(end, icon.size());
}
