// The program's icon: a sea chart in full colour, smoothed, on a transparent background.
#include "qt/program_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <functional>
#include <set>

#include "qt/converter_dialog.h"
#include "support/dialog_kit.h"

namespace {

// The pixel under a point of the 32 x 32 unit grid the picture is drawn on.
QColor colour_at(const QImage& image, double x, double y) {
    const double scale = image.width() / 32.0;
    return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

struct Part {
    const char* name;
    double x;
    double y;
    int smallest_side;  // below it, the part is too small to keep its colour in a whole pixel
    std::function<bool(const QColor&)> looks_right;
};

const Part kParts[] = {
    {"sea", 28, 9, 16,
     [](const QColor& c) { return c.blue() > c.red() + 60 && c.blue() > c.green() + 30; }},
    {"land", 10, 18, 16,
     [](const QColor& c) { return c.green() > c.red() + 50 && c.green() > c.blue() + 50; }},
    {"mountain", 12, 15, 16,
     [](const QColor& c) {
         return c.red() > 90 && c.red() < 180 && std::abs(c.red() - c.green()) < 30 &&
                std::abs(c.red() - c.blue()) < 30;
     }},
    {"city", 17.75, 15.75, 32,
     [](const QColor& c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; }},
    {"window", 19.25, 14.25, 32,
     [](const QColor& c) { return c.red() > 200 && c.green() > 180 && c.blue() < 120; }},
    {"arrow", 19, 25.5, 16,
     [](const QColor& c) { return c.red() > 180 && c.green() > 120 && c.blue() < 100; }},
};

}  // namespace

TEST(program_icon, is_the_same_chart_at_every_side_of_the_windows_icon) {
    for (const int side : kProgramIconSides) {
        SCOPED_TRACE(side);
        const QImage image = program_icon_image(side);
        EXPECT_EQ(image.size(), QSize(side, side));
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        for (const Part& part : kParts) {
            if (side < part.smallest_side)
                continue;
            const QColor c = colour_at(image, part.x, part.y);
            EXPECT_EQ(c.alpha(), 255) << part.name;
            EXPECT_TRUE(part.looks_right(c))
                << part.name << ": " << c.red() << "," << c.green() << "," << c.blue();
        }
    }
    // The 32 pixel picture is the one drawn when no side is named; drawn twice, the same pixels.
    EXPECT_EQ(program_icon_image(32), program_icon_image());
    EXPECT_EQ(program_icon_image(256), program_icon_image(256));
}

TEST(program_icon, has_a_transparent_background_and_smooth_edges_in_full_colour) {
    for (const int side : kProgramIconSides) {
        SCOPED_TRACE(side);
        const QImage image = program_icon_image(side);
        const int last = side - 1;
        // The rounded corners of the chart leave the image's corners transparent; its middle
        // and the middle of its edges, a pixel inside the frame at 16 pixels, are opaque.
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)}) {
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
        }
        for (const QPoint opaque : {QPoint(side / 2, side / 2), QPoint(side / 2, side / 16),
                                    QPoint(side / 16, side / 2)}) {
            EXPECT_EQ(qAlpha(image.pixel(opaque)), 255) << opaque.x() << "," << opaque.y();
        }
        // Smoothed: the rounded corners have pixels between transparent and opaque; and far more
        // colours than a 16-colour palette holds.
        std::set<QRgb> colours;
        int partly_transparent = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QRgb pixel = image.pixel(x, y);
                colours.insert(pixel);
                if (qAlpha(pixel) > 0 && qAlpha(pixel) < 255)
                    ++partly_transparent;
            }
        }
        EXPECT_GE(partly_transparent, 4);
        EXPECT_GT(colours.size(), 16u);
    }
}

TEST(program_icon, is_the_window_icon_of_the_dialog_at_each_side) {
    test_support::ScriptedChooser chooser;
    test_support::RecordingCommands commands;
    ConverterDialog dialog(chooser, commands);
    const QIcon icon = dialog.windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int side : kProgramIconSides) {
        SCOPED_TRACE(side);
        EXPECT_EQ(
            icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            program_icon_image(side).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

// The pictures record 96 dots an inch, whatever the screen's resolution, so that the PNG files
// made of them are the same on every machine and with or without a screen.
TEST(program_icon, records_a_fixed_resolution) {
    for (const int side : kProgramIconSides) {
        SCOPED_TRACE(side);
        const QImage image = program_icon_image(side);
        EXPECT_EQ(image.dotsPerMeterX(), 3780);
        EXPECT_EQ(image.dotsPerMeterY(), 3780);
    }
}
