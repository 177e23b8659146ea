// Where the map window opens beside the converter dialog: never reduced to the sliver of screen
// that a centred dialog leaves on a small display.
#include <gtest/gtest.h>

#include <ostream>

#include "shell/map_picture.h"

// Failures print the rectangles as their edges.
static void PrintTo(const ScreenRect& r, std::ostream* out) {
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

// Rectangles are left, top, right, bottom. With enough room the window is 760 wide and stands 8
// off the dialog: a dialog ending at 810 puts it at 818 to 1578, one starting at 1100 puts it at
// 332 to 1092.
TEST(map_window_place, beside_the_dialog_where_there_is_room_else_over_part_of_it) {
    // The two centred cases differ in the room left over. On the wide screen 597 (1323 to 1920) is
    // enough for a narrower window; on the small one only 277 is left, so the full 760 goes over
    // the dialog, from 1280 - 760 = 520.
    const struct {
        const char* what;
        ScreenRect dialog;
        ScreenRect work;
        ScreenRect expected;
    } cases[] = {
        {"room on the right", {100, 100, 810, 620}, {0, 0, 1920, 1040}, {818, 100, 1578, 620}},
        {"room only on the left",
         {1100, 100, 1810, 620},
         {0, 0, 1920, 1040},
         {332, 100, 1092, 620}},
        {"centred on a wide screen: beside it, as wide as the room",
         {605, 260, 1315, 780},
         {0, 0, 1920, 1040},
         {1323, 260, 1920, 780}},
        {"centred on a small screen: at the right edge, over the dialog",
         {285, 190, 995, 710},
         {0, 0, 1280, 900},
         {520, 190, 1280, 710}},
        {"more room on the left of a small screen",
         {400, 100, 1110, 620},
         {0, 0, 1280, 900},
         {0, 100, 760, 620}},
        {"a work area that does not start at 0, 0",
         {1400, 100, 2110, 620},
         {1280, 30, 3200, 1070},
         {2118, 100, 2878, 620}},
        {"a dialog low on the screen: moved up into the work area",
         {100, 600, 810, 1120},
         {0, 0, 1920, 1040},
         {818, 520, 1578, 1040}},
        {"a work area smaller than the window",
         {0, 0, 600, 400},
         {0, 0, 640, 480},
         {0, 0, 640, 480}},
    };
    for (const auto& c : cases) {
        // Names the case in a failure, since every case fails on the same line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(map_window_place(c.dialog, c.work), c.expected);
    }
}
