// Placing the windows owned by the hidden owner window: centred over the window the user works
// in, inside the screen's work area.
#include "qt/window_position.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QWidget>

TEST(centred_position, centres_over_the_window_and_stays_in_the_work_area) {
    const QRect screen(0, 0, 1024, 768);
    const struct {
        QSize size;
        QRect over;
        QRect work_area;
        QPoint expected;
    } cases[] = {
        {{400, 300}, {100, 100, 600, 500}, screen, {200, 200}},
        {{400, 300}, screen, screen, {312, 234}},
        // Over a window near a corner: pushed back inside.
        {{400, 300}, {-50, -40, 100, 100}, screen, {0, 0}},
        {{400, 300}, {900, 700, 200, 200}, screen, {624, 468}},
        // A work area that does not start at 0, 0.
        {{400, 300}, {0, 0, 10, 10}, {1024, 30, 1280, 994}, {1024, 30}},
        // Larger than the work area: its top left corner stays visible.
        {{1200, 900}, {100, 100, 600, 500}, screen, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(centred_position(c.size, c.over, c.work_area), c.expected)
            << c.over.x() << "," << c.over.y();
    }
}

TEST(place_centred, over_the_given_window_or_on_the_screen) {
    QWidget work;
    work.setGeometry(100, 120, 500, 400);
    work.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&work));
    auto* inside = new QWidget(&work);

    QDialog placed;
    placed.resize(200, 100);
    place_centred(placed, inside);
    EXPECT_EQ(placed.frameGeometry().center(), work.frameGeometry().center());

    place_centred(placed, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = placed.frameGeometry().center() - area.center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}
