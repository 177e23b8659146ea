// The VARN reader's messages shown to the user as modal message boxes.
#include "shell/message_box_sink.h"

#include <QApplication>

#include "shell/message_boxes.h"
#include "shell/shell_text.h"

void MessageBoxSink::warning(std::string_view check, std::string_view file, int line) {
    make_warning_box(display_text(assertion_text(check, file, line)))->exec();
}

void MessageBoxSink::load_error(std::string_view caption, std::string_view text) {
    // Shown over the window the user is working in.
    make_load_error_box(owner_, display_text(caption), display_text(text),
                        QApplication::activeWindow())
        ->exec();
}
