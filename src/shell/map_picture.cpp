// The map window's picture, drawn from the model a conversion filled.
#include "shell/map_picture.h"

#include "commands/convert.h"
#include "writer/output_file.h"

ConversionOutcome convert_showing_map(Conversion conversion, const std::string& path,
                                      ReportText& report, MessageSink& sink, MapView* view) {
    if (view == nullptr)
        return convert_with_outcome(conversion, path, report, sink);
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
    ConversionOutcome outcome = convert_with_outcome(conversion, path, report, sink, options);
    if (outcome.status == ConversionStatus::converted && map)
        view->show_map(*map);
    return outcome;
}
