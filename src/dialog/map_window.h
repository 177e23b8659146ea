// The map window of the dialogs: after each conversion that wrote its document, the picture of
// the map it holds, drawn from the conversion's filled model, goes to the dialog's map window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/conversion.h"
#include "model/report_text.h"
#include "picture/picture.h"
#include "varn/message_sink.h"

/// The picture of the map a conversion has just written, with its legend and the document's file
/// name (bytes of this system's file names).
struct MapPicture {
    std::string document_name;
    Picture picture;
    std::vector<LegendEntry> legend;
};

/// A window that follows the last conversion: the map of each conversion that succeeded
/// replaces the last; after a conversion without a picture it shows a line that says why.
class MapView {
  public:
    virtual ~MapView() = default;
    virtual void show_map(const MapPicture& map) = 0;
    /// Clears the picture and the legend to line (no_picture_line). A window that never opened
    /// stays closed, a closed one closed.
    virtual void show_no_map(std::string_view line) = 0;
};

/// The line the map window shows after a conversion without a picture: "No picture: the
/// conversion failed: no such file", "No picture: the map has no squares".
std::string no_picture_line(const ConversionOutcome& outcome);

/// A rectangle on the screen: right and bottom are the first column and row outside it.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

/// The map window's usual size, the narrowest it opens beside the dialog (its legend and a
/// picture about as wide), the lowest it opens below the dialog, and the gap it keeps from the
/// dialog.
inline constexpr int kMapWindowWidth = 760;
inline constexpr int kMapWindowHeight = 520;
inline constexpr int kMapWindowNarrowest = 480;
inline constexpr int kMapWindowLowest = 160;
inline constexpr int kMapWindowGap = 8;

/// Where the map window opens the first time, and where the dialog then stands.
struct MapWindowPlace {
    ScreenRect map;
    ScreenRect dialog;
    friend bool operator==(const MapWindowPlace&, const MapWindowPlace&) = default;
};

/// Where the map window opens the first time, given the dialog's frame, the screen row just
/// below its report box and the screen's work area. The map window never covers the report
/// box, and both windows stay inside the work area:
/// - beside the dialog at its usual size, on the right where that fits, else on the left; the
///   dialog stays;
/// - else, on a work area at least as wide as the dialog and kMapWindowNarrowest, the dialog
///   moves so that the pair, side by side, is centred in the work area, and the map window is
///   as wide as the room left (at most its usual size);
/// - else the dialog moves to the top of the work area and the map window opens below it, as
///   wide as the work area allows, centred under the dialog; where less than kMapWindowLowest
///   is left below the dialog, just below the report box, over the dialog's buttons.
/// The dialog keeps its size; its top is kept where the work area allows.
MapWindowPlace map_window_place(const ScreenRect& dialog, int report_bottom,
                                const ScreenRect& work);

/// Runs convert with the dialogs' settings and, when the conversion succeeded and
/// view is not null, shows the picture of its map in view (a map without squares has none).
ConversionOutcome convert_showing_map(Conversion conversion, const std::string& path,
                                      ReportText& report, MessageSink& sink, MapView* view);
