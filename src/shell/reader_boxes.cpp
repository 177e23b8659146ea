// The VARN reader's messages as the dialogs show them.
#include "shell/reader_boxes.h"

#include "commands/convert.h"

void ConversionMessages::warning(std::string_view check, std::string_view file, int line) {
    // Nothing in this class sets ignoring_warnings_ back to false, so one Ignore All silences the
    // object for the rest of its life.
    if (ignoring_warnings_)
        return;
    if (boxes_.warning_box(assertion_text(check, file, line)) == WarningAnswer::ignore_all)
        ignoring_warnings_ = true;
}

void ConversionMessages::load_error(std::string_view caption, std::string_view text) {
    boxes_.load_error_box(caption, text);
}

ConversionStatus BoxedConverterCommands::convert(Conversion conversion, const std::string& path,
                                                 ReportText& report, std::string& note) {
    // A new object for each call starts with ignoring_warnings_ false, so an Ignore All given in
    // one conversion does not carry over to the next.
    ConversionMessages messages(boxes_);
    return convert_noting_mask(conversion, path, report, messages, note);
}

ConversionStatus convert_noting_mask(Conversion conversion, const std::string& path,
                                     ReportText& report, MessageSink& sink, std::string& note) {
    std::optional<std::uint8_t> found_mask;
    const ConversionStatus status =
        ::convert(conversion, path, report, sink, {}, nullptr, &found_mask);
    // Assigned whatever the status is: without a found mask the note becomes empty, so text from
    // an earlier conversion cannot linger.
    note = found_mask ? found_mask_note(*found_mask) : std::string();
    return status;
}
