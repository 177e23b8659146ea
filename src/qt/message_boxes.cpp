// The VARN reader's message boxes.
#include "qt/message_boxes.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

#include "qt/window_position.h"

namespace {

// A message box that centres itself once it knows its size, which it works out only as it is
// shown.
class CentredMessageBox : public QMessageBox {
  public:
    CentredMessageBox(const QString& caption, const QString& text, QWidget* owner,
                      const QWidget* over)
        : QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner), over_(over) {}

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        const QScreen* where = over_ ? over_->screen() : QGuiApplication::primaryScreen();
        if (where == nullptr)
            return;
        const QRect work_area = where->availableGeometry();
        move(centred_position(frameGeometry().size(),
                              over_ ? over_->window()->frameGeometry() : work_area, work_area));
    }

  private:
    QPointer<const QWidget> over_;
};

void make_modal(QMessageBox& box) {
    // The load is halted inside a command until the box is dismissed: no button of the
    // converter dialog may start another conversion meanwhile.
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
}

}  // namespace

std::unique_ptr<QMessageBox> make_warning_box(const QString& text, const QWidget* over) {
    auto box = std::make_unique<CentredMessageBox>(QString(), text, nullptr, over);
    // An action, not a rejection: Escape still answers OK.
    box->addButton(QStringLiteral("Ignore All"), QMessageBox::ActionRole);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    make_modal(*box);
    return box;
}

QAbstractButton* ignore_all_button(const QMessageBox& box) {
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            return button;
    }
    return nullptr;
}

std::unique_ptr<QMessageBox> make_load_error_box(QWidget* owner, const QString& caption,
                                                 const QString& text, const QWidget* over) {
    auto box = std::make_unique<CentredMessageBox>(caption, text, owner, over);
    make_modal(*box);
    return box;
}
