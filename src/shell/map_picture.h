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

/// Runs convert_with_outcome with the dialogs' settings and, when the conversion succeeded and
/// view is not null, shows the picture of its map in view (a map without squares has none).
ConversionOutcome convert_showing_map(Conversion conversion, const std::string& path,
                                      ReportText& report, MessageSink& sink, MapView* view);
