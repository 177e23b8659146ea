// The VARN reader's messages as the dialogs show them.
#include "dialog/reader_boxes.h"

#include "commands/convert.h"

void ConversionMessages::warning(std::string_view check, std::string_view file, int line) {
    if (ignoring_warnings_)
        return;
    // The flag is set only after this box has been answered, so the warning that gets Ignore All
    // is itself still shown.
    if (boxes_.warning_box(assertion_text(check, file, line)) == WarningAnswer::ignore_all)
        ignoring_warnings_ = true;
}

void ConversionMessages::load_error(std::string_view box_caption, std::string_view text) {
    boxes_.load_error_box(box_caption, text);
}

ConversionOutcome BoxedConverterCommands::convert(Conversion conversion, const std::string& path,
                                                  ReportText& report) {
    // The Ignore All answer is kept in this local sink, so it lasts for one call; a sink held as a
    // member would silence later conversions too.
    ConversionMessages messages(boxes_);
    return convert_showing_map(conversion, path, report, messages, map_view_);
}
