// Dialog units: the dialog's font and the conversion of its layout, given in dialog units, into
// pixels with the font's base units.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

/// The dialog's font: Arial, 10 points, normal weight, not italic; Liberation Sans, which has
/// the same metrics, where Arial is not installed.
QFont dialog_font();

/// The font's base units in pixels: x is the average width of the 52 letters A to Z and a to z,
/// rounded ((width of the 52 / 26 + 1) / 2); y is the font's height.
struct BaseUnits {
    int x = 0;
    int y = 0;
};

BaseUnits dialog_base_units(const QFont& font);

/// number * numerator / denominator, rounded to the nearest integer with halves away from zero.
int mul_div(int number, int numerator, int denominator);

/// A horizontal dialog unit is a quarter of the base unit x, a vertical one an eighth of y;
/// position and size are converted each on its own.
QRect dialog_rect_to_pixels(const QRect& units, BaseUnits base);
QSize dialog_size_to_pixels(const QSize& units, BaseUnits base);
