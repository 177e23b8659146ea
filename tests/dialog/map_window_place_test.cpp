// Where the map window opens beside the converter dialog: never over the dialog's report box,
// and never reduced to the sliver of screen that a centred dialog leaves on a small display; and
// the line it shows instead of a picture.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dialog/map_window.h"

// Failures print the rectangles as their edges.
static void PrintTo(const ScreenRect& r, std::ostream* out) {
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
static void PrintTo(const MapWindowPlace& p, std::ostream* out) {
    *out << "map ";
    PrintTo(p.map, out);
    *out << ", dialog ";
    PrintTo(p.dialog, out);
}

namespace {

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const ScreenRect& r, const ScreenRect& work) {
    return r.left >= work.left && r.top >= work.top && r.right <= work.right &&
           r.bottom <= work.bottom;
}

}  // namespace

TEST(map_window_place, beside_the_dialog_or_the_pair_centred_else_below_the_report_box) {
    const struct {
        const char* what;
        ScreenRect dialog;
        int report_bottom;
        ScreenRect work;
        MapWindowPlace expected;
    } cases[] = {
        {"room on the right: the dialog stays",
         {100, 100, 810, 620},
         460,
         {0, 0, 1920, 1040},
         {{818, 100, 1578, 620}, {100, 100, 810, 620}}},
        {"room only on the left: the dialog stays",
         {1100, 100, 1810, 620},
         460,
         {0, 0, 1920, 1040},
         {{332, 100, 1092, 620}, {1100, 100, 1810, 620}}},
        {"centred on a wide screen: the pair centred, the map window at its usual size",
         {605, 260, 1315, 780},
         620,
         {0, 0, 1920, 1040},
         {{939, 260, 1699, 780}, {221, 260, 931, 780}}},
        {"centred on 1280 x 900: the pair fills the width, the map window as wide as the room",
         {285, 190, 995, 710},
         550,
         {0, 0, 1280, 900},
         {{718, 190, 1280, 710}, {0, 190, 710, 710}}},
        {"a work area that does not start at 0, 0",
         {1400, 100, 2110, 620},
         460,
         {1280, 30, 3200, 1070},
         {{2118, 100, 2878, 620}, {1400, 100, 2110, 620}}},
        {"a dialog low on the screen: both moved up into the work area",
         {100, 600, 810, 1120},
         960,
         {0, 0, 1920, 1040},
         {{818, 520, 1578, 1040}, {100, 520, 810, 1040}}},
        {"1024 x 768: the dialog at the top, the map window below it",
         {157, 119, 867, 649},
         489,
         {0, 0, 1024, 768},
         {{132, 538, 892, 768}, {157, 0, 867, 530}}},
        {"too low for a window below: below the report box, over the buttons",
         {45, 35, 755, 565},
         405,
         {0, 0, 800, 600},
         {{20, 378, 780, 600}, {45, 0, 755, 530}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(map_window_place(c.dialog, c.report_bottom, c.work), c.expected);
    }
}

// The dialog of each toolkit (its frame a few pixels larger than the 694 x 504 of its inside,
// the report box's bottom 362 pixels below the inside's top), centred on the screens the
// dialogs are tried on, and on its right and left edges.
TEST(map_window_place, never_covers_the_report_box_on_the_screens_tried) {
    const struct {
        int width;
        int height;
    } screens[] = {{1024, 768}, {1280, 900}, {1366, 768}, {1920, 1080}};
    const struct {
        const char* toolkit;
        int frame_width;
        int frame_height;
        int report_offset;  // from the frame's top to the report box's bottom
    } dialogs[] = {{"Qt", 696, 530, 387}, {"Windows", 710, 537, 393}};
    for (const auto& screen : screens) {
        const ScreenRect work{0, 0, screen.width, screen.height};
        for (const auto& d : dialogs) {
            const int centred_left = (screen.width - d.frame_width) / 2;
            for (const int left : {centred_left, 0, screen.width - d.frame_width}) {
                const ScreenRect dialog{left, (screen.height - d.frame_height) / 2,
                                        left + d.frame_width,
                                        (screen.height - d.frame_height) / 2 + d.frame_height};
                SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height) +
                             ", " + d.toolkit + " dialog at " + std::to_string(left));
                const MapWindowPlace place =
                    map_window_place(dialog, dialog.top + d.report_offset, work);
                const ScreenRect report{place.dialog.left, place.dialog.top, place.dialog.right,
                                        place.dialog.top + d.report_offset};
                EXPECT_FALSE(overlap(place.map, report));
                EXPECT_TRUE(inside(place.map, work));
                EXPECT_TRUE(inside(place.dialog, work));
                EXPECT_EQ(place.dialog.width(), dialog.width());
                EXPECT_EQ(place.dialog.height(), dialog.height());
                // Side by side wherever the work area is at least the dialog and 480 wide.
                if (screen.width >= d.frame_width + kMapWindowNarrowest) {
                    EXPECT_FALSE(overlap(place.map, place.dialog));
                    EXPECT_GE(place.map.width(), kMapWindowNarrowest - kMapWindowGap);
                    EXPECT_EQ(place.map.top, place.dialog.top);
                } else {
                    EXPECT_GE(place.map.height(), kMapWindowLowest);
                }
            }
        }
    }
}

TEST(map_window, the_line_without_a_picture_says_why) {
    using S = ConversionStatus;
    const struct {
        ConversionOutcome outcome;
        const char* line;
    } cases[] = {
        {{S::source_failed, "no such file", {}, 0},
         "No picture: the conversion failed: no such file"},
        {{S::output_failed, "read-only", {}, 2}, "No picture: the conversion failed: read-only"},
        {{S::source_failed, {}, {}, 0}, "No picture: the conversion failed"},
        // Converted, yet nothing to draw.
        {{S::converted, {}, {}, 0}, "No picture: the map has no squares"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(no_picture_line(c.outcome), c.line);
}
