// The program's icon, drawn in code in the 16 colours of the standard palette.
#include "shell/program_icon.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QPolygon>
#include <QTransform>
#include <utility>

#include "shell/icon_file.h"

namespace {

enum Colour {
    kBlack,
    kMaroon,
    kGreen,
    kOlive,
    kNavy,
    kPurple,
    kTeal,
    kSilver,
    kGrey,
    kRed,
    kLime,
    kYellow,
    kBlue,
    kFuchsia,
    kAqua,
    kWhite,
};

QColor colour(Colour c) {
    return QColor::fromRgb(sixteen_colour_palette().at(c));
}

}  // namespace

QList<QRgb> sixteen_colour_palette() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

namespace {

// The picture drawn at side x side pixels.
QImage drawn_picture(int side) {
    QImage canvas(side, side, QImage::Format_RGB32);
    canvas.fill(colour(kBlack));
    {
        QPainter p(&canvas);
        // No smoothing: every pixel keeps one of the 16 colours.
        p.setRenderHint(QPainter::Antialiasing, false);
        // The picture is drawn on a grid of 32 x 32 cells. At 32 pixels, a cell is a pixel and the
        // painter draws as it always has. At other sizes, filled rectangles cover their cells
        // scaled; a line, a point or an outline covers, as at 32 pixels, the cells to the right of
        // and below its coordinates: a pen one cell wide through the cells' middles.
        const double scale = side / 32.0;
        const bool exact = side == 32;
        const QTransform fills = QTransform::fromScale(scale, scale);
        QTransform strokes = fills;
        if (!exact)
            strokes.translate(0.5, 0.5);
        const auto pen = [&](Colour c) {
            if (exact)
                return QPen(colour(c));
            return QPen(colour(c), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        };
        p.setTransform(fills);

        // The chart: navy sea inside a black frame, with a few aqua waves.
        p.fillRect(1, 1, 30, 30, colour(kNavy));
        p.setTransform(strokes);
        p.setPen(pen(kAqua));
        for (const QPoint& wave : {QPoint(3, 4), QPoint(22, 3), QPoint(3, 26), QPoint(12, 28)}) {
            p.drawLine(wave, wave + QPoint(3, 0));
        }

        // The island: olive shore, green land, a grey mountain with a white top.
        const QPolygon shore({QPoint(4, 9), QPoint(11, 5), QPoint(19, 6), QPoint(25, 11),
                              QPoint(24, 18), QPoint(17, 23), QPoint(8, 22), QPoint(4, 16)});
        p.setPen(pen(kOlive));
        p.setBrush(colour(kOlive));
        p.drawPolygon(shore);
        const QPolygon land({QPoint(6, 10), QPoint(11, 7), QPoint(18, 8), QPoint(23, 12),
                             QPoint(22, 17), QPoint(16, 21), QPoint(9, 20), QPoint(6, 15)});
        p.setPen(pen(kGreen));
        p.setBrush(colour(kGreen));
        p.drawPolygon(land);
        p.setPen(pen(kGrey));
        p.setBrush(colour(kGrey));
        p.drawPolygon(QPolygon({QPoint(8, 16), QPoint(12, 10), QPoint(16, 16)}));
        p.setPen(pen(kWhite));
        p.drawLine(11, 11, 13, 11);
        p.drawPoint(12, 10);

        // A city: a red block with a yellow window.
        p.setTransform(fills);
        p.fillRect(17, 12, 4, 4, colour(kRed));
        p.fillRect(18, 13, 2, 2, colour(kYellow));

        // The conversion: a yellow arrow with a black edge leaving the chart at the lower right.
        p.setTransform(strokes);
        const QPolygon arrow({QPoint(14, 24), QPoint(22, 24), QPoint(22, 20), QPoint(30, 26),
                              QPoint(22, 31), QPoint(22, 28), QPoint(14, 28)});
        p.setPen(pen(kBlack));
        p.setBrush(colour(kYellow));
        p.drawPolygon(arrow);
    }
    return canvas.convertToFormat(QImage::Format_Indexed8, sixteen_colour_palette(),
                                  Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace

QImage program_icon_image(int side) {
    if (side >= 32 || 32 % side != 0)
        return drawn_picture(side);
    // Smaller sides that divide 32: the pixels of the 32 pixel picture at every step-th row and
    // column. (Drawn at such a side, the outlines, a pixel wide at 32, would cover the shapes.)
    const QImage full = drawn_picture(32);
    const int step = 32 / side;
    QImage image(side, side, QImage::Format_Indexed8);
    image.setColorTable(full.colorTable());
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, static_cast<uint>(full.pixelIndex(step * x, step * y)));
    }
    return image;
}

QIcon program_icon() {
    return QIcon(QPixmap::fromImage(program_icon_image()));
}

std::string program_icon_file() {
    std::array<std::uint32_t, 16> palette{};
    const QList<QRgb> colours = sixteen_colour_palette();
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = colours[static_cast<qsizetype>(i)] & 0xFFFFFF;
    std::vector<IconPicture> pictures;
    for (const int side : kProgramIconSides) {
        const QImage image = program_icon_image(side);
        IconPicture picture{side, {}};
        picture.pixels.reserve(static_cast<std::size_t>(side * side));
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                picture.pixels.push_back(static_cast<std::uint8_t>(image.pixelIndex(x, y)));
        }
        pictures.push_back(std::move(picture));
    }
    return sixteen_colour_icon_file(palette, pictures);
}
