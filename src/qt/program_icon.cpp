// The program's icon, drawn in code in full colour.
#include "qt/program_icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <algorithm>
#include <utility>
#include <vector>

#include "qt/icon_file.h"

namespace {

constexpr int kDotsPerMeter = 3780;  // 96 dots an inch

QPolygonF polygon(std::initializer_list<QPointF> points) {
    return QPolygonF(QList<QPointF>(points));
}

}  // namespace

QImage program_icon_image(int side) {
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The picture is drawn on a grid of 32 x 32 units, scaled to the side.
        const double scale = side / 32.0;
        p.scale(scale, scale);
        // Lines never thinner than a pixel, so that they still show at 16 pixels.
        const auto width = [&](double units) { return std::max(units, 1.0 / scale); };

        // The chart: a deep blue sea, lighter at the top, in a frame with rounded corners.
        const QRectF chart(1, 1, 30, 30);
        QLinearGradient sea(0, 1, 0, 31);
        sea.setColorAt(0, QColor(0x2f, 0x7f, 0xc8));
        sea.setColorAt(1, QColor(0x12, 0x3f, 0x8a));
        p.setPen(QPen(QColor(0x0b, 0x24, 0x4d), width(1.0)));
        p.setBrush(sea);
        p.drawRoundedRect(chart, 5, 5);

        // A few waves, where there are enough pixels to show them.
        if (side >= 24) {
            p.setPen(QPen(QColor(0x9f, 0xe3, 0xf7), width(0.9), Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            for (const QPointF& wave : {QPointF(4, 5), QPointF(22, 4.5), QPointF(4.5, 26)}) {
                QPainterPath path(wave);
                path.quadTo(wave + QPointF(1, -1), wave + QPointF(2, 0));
                path.quadTo(wave + QPointF(3, 1), wave + QPointF(4, 0));
                p.drawPath(path);
            }
        }

        // The island: a sandy shore, green land, a grey mountain with a snowy top.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe6, 0xcf, 0x8b));
        p.drawPolygon(polygon(
            {{4, 9}, {11, 5}, {19, 6}, {25, 11}, {24.5, 18}, {17, 23.5}, {8, 22.5}, {4, 16}}));
        p.setBrush(QColor(0x3c, 0xa0, 0x3a));
        p.drawPolygon(polygon(
            {{6, 10}, {11, 7}, {18, 8}, {23, 12}, {22.5, 17}, {16, 21.5}, {9, 20.5}, {6, 15}}));
        p.setBrush(QColor(0x86, 0x80, 0x78));
        p.drawPolygon(polygon({{7.5, 16.5}, {12, 9.5}, {16.5, 16.5}}));
        p.setBrush(QColor(0xfa, 0xfa, 0xfa));
        p.drawPolygon(polygon({{10.4, 12}, {12, 9.5}, {13.6, 12}, {12, 11.3}}));

        // A city: a red block with a yellow window.
        p.setBrush(QColor(0xd8, 0x2c, 0x20));
        p.drawRect(QRectF(17, 12, 4.5, 4.5));
        p.setBrush(QColor(0xff, 0xe0, 0x4a));
        p.drawRect(QRectF(18.25, 13.25, 2, 2));

        // The conversion: a golden arrow with a dark edge leaving the chart at the lower right.
        QLinearGradient gold(0, 20, 0, 31);
        gold.setColorAt(0, QColor(0xff, 0xe0, 0x4a));
        gold.setColorAt(1, QColor(0xf0, 0xa8, 0x18));
        p.setPen(QPen(QColor(0x2a, 0x1c, 0x08), width(0.9), Qt::SolidLine, Qt::SquareCap,
                      Qt::MiterJoin));
        p.setBrush(gold);
        p.drawPolygon(polygon(
            {{13, 23.5}, {21, 23.5}, {21, 19.5}, {29.5, 25.75}, {21, 31}, {21, 28}, {13, 28}}));
    }
    QImage image = canvas.convertToFormat(QImage::Format_ARGB32);
    // A fixed resolution of 96 dots an inch, which the PNG files record: without it, the screen's
    // (or, without a screen, Qt's default) would make the files differ from one run to another.
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    return image;
}

QIcon program_icon() {
    QIcon icon;
    for (const int side : kProgramIconSides)
        icon.addPixmap(QPixmap::fromImage(program_icon_image(side)));
    return icon;
}

std::string program_icon_file() {
    std::vector<IconPicture> pictures;
    for (const int side : kProgramIconSides) {
        const QImage image = program_icon_image(side);
        IconPicture picture{side, {}, {}};
        if (side == 256) {
            // Large pictures are kept small as PNG, which every reader of such a side knows.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            picture.png.assign(png.constData(), static_cast<std::size_t>(png.size()));
        } else {
            picture.pixels.reserve(static_cast<std::size_t>(side * side));
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x)
                    picture.pixels.push_back(image.pixel(x, y));
            }
        }
        pictures.push_back(std::move(picture));
    }
    return icon_file(pictures);
}
