// The map window's picture, drawn from the model a conversion filled.
#include "dialog/map_window.h"

#include <algorithm>

#include "commands/convert.h"
#include "writer/output_file.h"

ConversionOutcome convert_showing_map(Conversion conversion, const std::string& path,
                                      ReportText& report, MessageSink& sink, MapView* view) {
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
    if (outcome.status == ConversionStatus::converted && map)
        view->show_map(*map);
    else
        view->show_no_map(no_picture_line(outcome));
    return outcome;
}

std::string no_picture_line(const ConversionOutcome& outcome) {
    if (outcome.status == ConversionStatus::converted)
        return "No picture: the map has no squares";
    std::string line = "No picture: the conversion failed";
    if (!outcome.reason.empty())
        line += ": " + outcome.reason;
    return line;
}

namespace {

// r moved by dx, dy.
ScreenRect moved(const ScreenRect& r, int dx, int dy) {
    return ScreenRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The start of a span of length size, wanted at want, inside [low, high); at low when it does
// not fit.
int clamped(int want, int size, int low, int high) {
    return std::max(low, std::min(want, high - size));
}

}  // namespace

MapWindowPlace map_window_place(const ScreenRect& dialog, int report_bottom,
                                const ScreenRect& work) {
    const int usual = std::min(kMapWindowWidth, work.width());
    // The dialog wholly inside the work area where it fits.
    const ScreenRect inside =
        moved(dialog, clamped(dialog.left, dialog.width(), work.left, work.right) - dialog.left,
              clamped(dialog.top, dialog.height(), work.top, work.bottom) - dialog.top);
    const int height = std::min(kMapWindowHeight, work.height());
    const int top = clamped(inside.top, height, work.top, work.bottom);

    // Beside the dialog where it stands.
    const int right_room = work.right - inside.right - kMapWindowGap;
    const int left_room = inside.left - work.left - kMapWindowGap;
    if (right_room >= usual) {
        const int left = inside.right + kMapWindowGap;
        return {{left, top, left + usual, top + height}, inside};
    }
    if (left_room >= usual) {
        const int left = inside.left - kMapWindowGap - usual;
        return {{left, top, left + usual, top + height}, inside};
    }

    // Side by side, the pair centred.
    if (work.width() >= inside.width() + kMapWindowNarrowest) {
        const int width = std::min(usual, work.width() - inside.width() - kMapWindowGap);
        const int pair = inside.width() + kMapWindowGap + width;
        const int dialog_left = work.left + (work.width() - pair) / 2;
        const ScreenRect placed = moved(inside, dialog_left - inside.left, 0);
        const int left = placed.right + kMapWindowGap;
        return {{left, top, left + width, top + height}, placed};
    }

    // Below the dialog at the top of the work area; or below its report box.
    const ScreenRect placed = moved(inside, 0, work.top - inside.top);
    const int below_report = report_bottom + (placed.top - dialog.top) + kMapWindowGap;
    const int below_dialog = placed.bottom + kMapWindowGap;
    const int map_top = work.bottom - below_dialog >= std::min(kMapWindowLowest, height)
                            ? below_dialog
                            : below_report;
    const int map_height = std::min(height, work.bottom - map_top);
    const int left =
        clamped(placed.left + (placed.width() - usual) / 2, usual, work.left, work.right);
    return {{left, map_top, left + usual, map_top + map_height}, placed};
}
