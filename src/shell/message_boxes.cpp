// The VARN reader's message boxes.
#include "shell/message_boxes.h"

#include <QWidget>

namespace {

std::unique_ptr<QMessageBox> make_error_box(QWidget* owner, const QString& caption,
                                            const QString& text) {
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    // The load is halted inside a command until the box is dismissed: no button of the
    // converter dialog may start another conversion meanwhile.
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    return box;
}

}  // namespace

std::unique_ptr<QMessageBox> make_warning_box(const QString& text) {
    return make_error_box(nullptr, QString(), text);
}

std::unique_ptr<QMessageBox> make_load_error_box(QWidget* owner, const QString& caption,
                                                 const QString& text) {
    return make_error_box(owner, caption, text);
}
