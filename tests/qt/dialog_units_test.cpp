// Dialog units: rounding, conversion with given base units, and the base units of a font.
#include "qt/dialog_units.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

// Checks the arithmetic that turns dialog units into pixels, from the rounding division up to
// rectangles, sizes and the base units measured from a font. The expected pixels are a horizontal
// value times base.x / 4 and a vertical one times base.y / 8, rounded to the nearest. Several rows
// of the first table return as coordinates further down: 190 * 15 / 8 = 356.25 gives 356 in both.
TEST(mul_div, rounds_to_the_nearest_with_halves_away_from_zero) {
    const struct {
        int number, numerator, denominator, expected;
    } cases[] = {
        {347, 7, 4, 607},                                       // 607.25
        {10, 7, 4, 18},                                         // 17.5
        {86, 7, 4, 151},                                        // 150.5
        {190, 15, 8, 356},                                      // 356.25
        {28, 15, 8, 53},                                        // 52.5
        {4, 15, 8, 8},                                          // 7.5
        {269, 16, 8, 538}, {0, 7, 4, 0},     {-10, 7, 4, -18},  // -17.5
        {10, -7, 4, -18},  {-10, -7, 4, 18}, {1, 1, 3, 0},      // 0.33
        {2, 1, 3, 1},                                           // 0.67
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mul_div(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
    // The product is formed in 64 bits: no overflow on the way.
    EXPECT_EQ(mul_div(1000000000, 4, 8), 500000000);
}

TEST(dialog_units, position_and_size_convert_each_on_its_own) {
    // Width is converted as a length, not as the distance between converted edges: x 10 gives
    // 17.5, so 18, and width 86 gives 150.5, so 151. Converting the right edge, 96 units, would
    // give 168 and a width of only 150.
    const BaseUnits base{7, 15};
    const struct {
        QRect units;
        QRect pixels;
    } cases[] = {
        {{10, 190, 86, 28}, {18, 356, 151, 53}},
        {{5, 4, 337, 178}, {9, 8, 590, 334}},
        {{223, 190, 115, 28}, {390, 356, 201, 53}},
        {{222, 227, 116, 28}, {389, 426, 203, 53}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dialog_rect_to_pixels(c.units, base), c.pixels)
            << c.units.x() << "," << c.units.y();
    }
    EXPECT_EQ(dialog_size_to_pixels(QSize(347, 269), base), QSize(607, 504));
    EXPECT_EQ(dialog_size_to_pixels(QSize(347, 269), BaseUnits{8, 16}), QSize(694, 538));
}

TEST(dialog_font, is_arial_or_its_metric_twin_at_ten_points) {
    const QFont font = dialog_font();
    // QFontInfo tells which family the system really resolved; the QFont itself would only repeat
    // the name asked for.
    const QString actual = QFontInfo(font).family();
    EXPECT_TRUE(actual == "Arial" || actual == "Liberation Sans") << actual.toStdString();
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic());
}

TEST(dialog_base_units, average_letter_width_and_font_height) {
    const QFont font = dialog_font();
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const BaseUnits base = dialog_base_units(font);
    // Halving the width per letter pair, plus one, rounds the average to the nearest: 390 pixels
    // for 52 letters is 7.5 each, and (15 + 1) / 2 gives 8.
    EXPECT_EQ(base.x, (letters / 26 + 1) / 2);
    EXPECT_EQ(base.y, metrics.height());
    // Ten points of a proportional sans-serif font on a screen.
    EXPECT_GE(base.x, 5);
    EXPECT_LE(base.x, 10);
    EXPECT_GE(base.y, 12);
    EXPECT_LE(base.y, 20);

    // A larger font gives larger units.
    QFont larger = font;
    larger.setPointSize(20);
    const BaseUnits large = dialog_base_units(larger);
    EXPECT_GT(large.x, base.x);
    EXPECT_GT(large.y, base.y);
}
