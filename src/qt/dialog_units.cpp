// Dialog units: the dialog's font and the conversion of its layout into pixels.
#include "qt/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

// Picks the dialog's font and scales its layout to pixels. The font's metrics give the base units,
// which both conversions apply through one rounding helper, so they must be measured from the font
// the dialog shows.
QFont dialog_font() {
    const QString family = QFontDatabase::families().contains(QStringLiteral("Arial"))
                               ? QStringLiteral("Arial")
                               : QStringLiteral("Liberation Sans");
    QFont font(family, 10, QFont::Normal, false);
    return font;
}

BaseUnits dialog_base_units(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters_width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Halves are rounded by integer steps: width 390 gives 15, then 16 / 2 = 8 for an average of
    // 7.5.
    return BaseUnits{(letters_width / 26 + 1) / 2, metrics.height()};
}

int mul_div(int number, int numerator, int denominator) {
    const std::int64_t product = std::int64_t{number} * numerator;
    // Rounds the magnitude, then restores the sign: -7 * 6 / 4 gives (42 + 2) / 4 = 11, so -11.
    // The denominator must not be zero.
    const std::int64_t magnitude =
        (std::llabs(product) + std::llabs(denominator) / 2) / std::llabs(denominator);
    const bool negative = (product < 0) != (denominator < 0);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect dialog_rect_to_pixels(const QRect& units, BaseUnits base) {
    return QRect(mul_div(units.x(), base.x, 4), mul_div(units.y(), base.y, 8),
                 mul_div(units.width(), base.x, 4), mul_div(units.height(), base.y, 8));
}

QSize dialog_size_to_pixels(const QSize& units, BaseUnits base) {
    return QSize(mul_div(units.width(), base.x, 4), mul_div(units.height(), base.y, 8));
}
