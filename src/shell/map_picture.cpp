// The map window's picture, drawn from the model a conversion filled.
#include "shell/map_picture.h"

#include <algorithm>

#include "commands/convert.h"
#include "writer/output_file.h"

ConversionOutcome convert_showing_map(Conversion conversion, const std::string& path,
                                      ReportText& report, MessageSink& sink, MapView* view) {
    // With no view there is nothing to draw for, so the conversion runs without the hook.
    if (view == nullptr)
        return convert(conversion, path, report, sink);
    std::optional<MapPicture> map;
    ConvertOptions options;
    // The model lives only for the conversion: the picture is drawn while the document is
    // written, and shown once the conversion has succeeded.
    options.after_document = [&map](Conversion done, const YORLData& model,
                                    const std::string& document_path, std::string& /*reason*/) {
        PictureOptions picture_options;
        picture_options.scenario = done.writes_scenario_document();
        std::optional<Picture> picture = draw_picture(model, picture_options);
        if (picture) {
            map = MapPicture{document_path.substr(file_name_at(document_path)), std::move(*picture),
                             picture_legend(model, picture_options)};
        }
        // A map without a picture still converted.
        return true;
    };
    ConversionOutcome outcome = convert(conversion, path, report, sink, options);
    // Both tests are needed: the hook may have drawn a picture before a later step failed, and a
    // successful conversion may have none.
    if (outcome.status == ConversionStatus::converted && map)
        view->show_map(*map);
    return outcome;
}

ScreenRect map_window_place(const ScreenRect& dialog, const ScreenRect& work) {
    const int usual = std::min(kMapWindowWidth, work.width());
    const int height = std::min(kMapWindowHeight, work.height());
    const int right_room = work.right - dialog.right - kMapWindowGap;
    const int left_room = dialog.left - work.left - kMapWindowGap;
    // The right side wins if the usual width fits there, then the left; if neither fits, the
    // roomier side, with ties going right. For a width of 600, a gap of 10, a work area from 0 to
    // 1920 and a dialog from 1100 to 1600, the right has 310 and the left 1090, so the window
    // starts at 490.
    const bool right = right_room >= usual || (left_room < usual && right_room >= left_room);
    const int room = right ? right_room : left_room;
    int width = usual;
    int left = 0;
    if (room >= std::min(usual, kMapWindowNarrowest)) {
        width = std::min(usual, room);
        left = right ? dialog.right + kMapWindowGap : dialog.left - kMapWindowGap - width;
    } else {
        // Too little room on either side: the window keeps its usual width against the work area's
        // edge and may cover part of the dialog.
        left = right ? work.right - width : work.left;
    }
    // height was capped to the work area's, so the upper bound never falls below the lower one, as
    // clamp requires.
    const int top = std::clamp(dialog.top, work.top, work.bottom - height);
    return ScreenRect{left, top, left + width, top + height};
}
