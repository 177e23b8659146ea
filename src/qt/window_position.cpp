// Where the windows owned by the hidden owner window go.
#include "qt/window_position.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Centres a frame over a rectangle, then pushes it back into the work area; place_centred applies
// this to a real window.
QPoint centred_position(const QSize& size, const QRect& over, const QRect& work_area) {
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(over.center());
    if (frame.right() > work_area.right())
        frame.moveRight(work_area.right());
    if (frame.bottom() > work_area.bottom())
        frame.moveBottom(work_area.bottom());
    // Left and top come last and win: a frame 1200 wide centred in a work area from 0 to 999 goes
    // to left -200, then to 0.
    if (frame.left() < work_area.left())
        frame.moveLeft(work_area.left());
    if (frame.top() < work_area.top())
        frame.moveTop(work_area.top());
    return frame.topLeft();
}

void place_centred(QWidget& window, const QWidget* near) {
    const QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // Done before measuring, since it may change the size being centred.
    window.adjustSize();
    const QRect work_area = screen->availableGeometry();
    const QRect over = near != nullptr ? near->window()->frameGeometry() : work_area;
    window.move(centred_position(window.frameGeometry().size(), over, work_area));
}
