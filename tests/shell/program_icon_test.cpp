// The program's icon: 32 x 32 pixels in the 16 colours of the standard palette.
#include "shell/program_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <set>

#include "shell/converter_dialog.h"
#include "stand_ins.h"

TEST(program_icon, is_32_by_32_in_sixteen_colours) {
    const QImage image = program_icon_image();
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(image.colorTable(), sixteen_colour_palette());
    ASSERT_EQ(sixteen_colour_palette().size(), 16);

    std::set<int> used;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            used.insert(image.pixelIndex(x, y));
    }
    EXPECT_LT(*used.rbegin(), 16);
    // A picture, not a plain square.
    EXPECT_GE(used.size(), 6u);
}

TEST(program_icon, is_drawn_at_the_sides_of_the_windows_icon_in_sixteen_colours) {
    for (const int side : kProgramIconSides) {
        SCOPED_TRACE(side);
        const QImage image = program_icon_image(side);
        EXPECT_EQ(image.size(), QSize(side, side));
        EXPECT_EQ(image.format(), QImage::Format_Indexed8);
        EXPECT_EQ(image.colorTable(), sixteen_colour_palette());
        std::set<int> used;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                used.insert(image.pixelIndex(x, y));
        }
        EXPECT_LT(*used.rbegin(), 16);
        // The same picture: the sea, the land, the mountain, its top, the city and the arrow.
        for (const QRgb colour : {qRgb(0, 0, 128), qRgb(0, 128, 0), qRgb(128, 128, 128),
                                  qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(255, 255, 0)}) {
            EXPECT_TRUE(used.contains(static_cast<int>(sixteen_colour_palette().indexOf(colour))))
                << std::hex << colour;
        }
    }
    // The 32 pixel picture is the one drawn when no side is named.
    EXPECT_EQ(program_icon_image(32), program_icon_image());
}

TEST(program_icon, is_drawn_without_blending) {
    // Drawn twice, the same pixels: and every colour the painter used was one of the 16, so
    // the conversion to the palette changed no pixel.
    const QImage image = program_icon_image();
    EXPECT_EQ(image, program_icon_image());
    const QList<QRgb> palette = sixteen_colour_palette();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            EXPECT_TRUE(palette.contains(rgb.pixel(x, y) | 0xFF000000u)) << x << "," << y;
        }
    }
}

TEST(program_icon, is_the_window_icon_of_the_dialog) {
    shell_test::ScriptedChooser chooser;
    shell_test::RecordingCommands commands;
    ConverterDialog dialog(chooser, commands);
    const QIcon icon = dialog.windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32),
              program_icon_image().convertToFormat(QImage::Format_RGB32));
}
