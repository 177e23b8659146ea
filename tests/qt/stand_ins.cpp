// Helpers that find the Qt dialog's boxes and file dialogs and act on them.
#include "stand_ins.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <memory>

namespace shell_test {

std::vector<QDialog*> open_dialogs_where(const std::function<bool(QDialog&)>& wanted) {
    std::vector<QDialog*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog != nullptr && dialog->isVisible() && wanted(*dialog))
            found.push_back(dialog);
    }
    return found;
}

void when_dialog_opens(std::function<bool(QDialog&)> wanted, std::function<void(QDialog&)> action) {
    auto* timer = new QTimer(qApp);
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, polls, wanted = std::move(wanted), action = std::move(action)] {
                         const std::vector<QDialog*> dialogs = open_dialogs_where(wanted);
                         if (dialogs.empty()) {
                             if (++*polls < 500)
                                 return;
                             ADD_FAILURE() << "no dialog opened";
                         } else {
                             // Should the action open another dialog that nobody closes, close them
                             // all after a while so that the test fails instead of hanging.
                             QTimer watchdog;
                             QObject::connect(&watchdog, &QTimer::timeout, [&wanted] {
                                 ADD_FAILURE() << "a dialog stayed open";
                                 for (QDialog* open : open_dialogs_where(wanted))
                                     open->reject();
                             });
                             watchdog.start(3000);
                             action(*dialogs.front());
                             // Whatever the action did, no test may be left waiting on the dialog.
                             for (QDialog* still_open : open_dialogs_where(wanted))
                                 still_open->reject();
                         }
                         timer->stop();
                         timer->deleteLater();
                     });
    timer->start(10);
}

void accept(QFileDialog& dialog) {
    // Accepting is public on the dialog base; the file dialog checks the choice on the way.
    static_cast<QDialog&>(dialog).accept();
}

void choose_in(QFileDialog& dialog, const QString& path) {
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (name == nullptr) {
        ADD_FAILURE() << "the file dialog has no name field";
        return;
    }
    name->setText(path);
    accept(dialog);
}

}  // namespace shell_test
