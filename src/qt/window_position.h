// Where the windows owned by the hidden owner window go: that owner has no place on the screen
// to centre them on.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

/// Where a window of the given size goes to be centred over another window (or a screen's work
/// area): its top left corner, moved so that the window stays inside the work area where it fits.
QPoint centred_position(const QSize& size, const QRect& over, const QRect& work_area);

/// Sizes the window as it will be shown and centres it over the window of near, or on the
/// screen when near is null.
void place_centred(QWidget& window, const QWidget* near);
