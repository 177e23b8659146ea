// Saves a picture of the screen, cut to what differs from the screen's background, for the
// documentation's picture of the dialog: qt_screen_grab OUTPUT.png
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qt_screen_grab OUTPUT.png\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::fprintf(stderr, "qt_screen_grab: no screen\n");
        return 1;
    }
    const QImage shot = screen->grabWindow(0).toImage();
    if (shot.isNull()) {
        std::fprintf(stderr, "qt_screen_grab: the screen could not be read\n");
        return 1;
    }

    // The background is the colour of the top left corner; keep the box around the rest.
    const QRgb background = shot.pixel(0, 0);
    int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) == background)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) {
        std::fprintf(stderr, "qt_screen_grab: the screen is empty\n");
        return 1;
    }
    constexpr int kMargin = 8;
    const QRect box = QRect(QPoint(left, top), QPoint(right, bottom))
                          .adjusted(-kMargin, -kMargin, kMargin, kMargin)
                          .intersected(shot.rect());
    if (!shot.copy(box).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "qt_screen_grab: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
