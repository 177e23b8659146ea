// The map window of the dialogs: after each conversion that wrote its document, the picture of
// the map it holds, drawn from the conversion's filled model, goes to the dialog's map window.
#pragma once

#include <optional>
#include <string>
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

/// A window that shows the map of each conversion that succeeded; each map replaces the last.
class MapView {
  public:
    virtual ~MapView() = default;
    virtual void show_map(const MapPicture& map) = 0;
};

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
/// picture about as wide), and the gap it keeps from the dialog.
inline constexpr int kMapWindowWidth = 760;
inline constexpr int kMapWindowHeight = 520;
inline constexpr int kMapWindowNarrowest = 480;
inline constexpr int kMapWindowGap = 8;

/// Where the map window opens the first time, given the dialog's frame and the screen's work
/// area, top-aligned with the dialog and inside the work area: beside the dialog at its usual
/// size, on the right where that fits, else on the left; else beside it on the side with more
/// room, as wide as that room, where that is at least kMapWindowNarrowest; else at its usual size
/// at that side's edge of the work area, over part of the dialog, so that the picture never
/// shrinks to the sliver of screen left beside the dialog.
ScreenRect map_window_place(const ScreenRect& dialog, const ScreenRect& work);

/// Runs convert with the dialogs' settings and, when the conversion succeeded and
/// view is not null, shows the picture of its map in view (a map without squares has none).
ConversionOutcome convert_showing_map(Conversion conversion, const std::string& path,
                                      ReportText& report, MessageSink& sink, MapView* view);
