// The VARN reader's messages shown to the user as modal message boxes.
#include "qt/message_box_sink.h"

#include <QApplication>

#include "qt/message_boxes.h"
#include "qt/shell_text.h"

WarningAnswer MessageBoxSink::warning_box(std::string_view text) {
    const std::unique_ptr<QMessageBox> box = make_warning_box(
        display_text(text), over_ != nullptr ? over_ : QApplication::activeWindow());
    box->exec();
    return box->clickedButton() == ignore_all_button(*box) ? WarningAnswer::ignore_all
                                                           : WarningAnswer::ok;
}

void MessageBoxSink::load_error_box(std::string_view caption, std::string_view text) {
    // Shown over the converter dialog, or the window the user is working in.
    make_load_error_box(owner_, display_text(caption), display_text(text),
                        over_ != nullptr ? over_ : QApplication::activeWindow())
        ->exec();
}
