// Helpers that find the Qt dialog's boxes and file dialogs and act on them while they are open
// (the stand-ins for the chooser, the conversions and the boxes are the dialogs' kit's).
#pragma once

#include <QFileDialog>
#include <functional>
#include <vector>

namespace shell_test {

/// The visible dialogs that wanted accepts.
std::vector<QDialog*> open_dialogs_where(const std::function<bool(QDialog&)>& wanted);

/// Runs action on the first dialog that wanted accepts as soon as one is open; such a dialog
/// that is still open after it is rejected, so that a failing test cannot hang. Call before the
/// code that opens it.
void when_dialog_opens(std::function<bool(QDialog&)> wanted, std::function<void(QDialog&)> action);

/// The visible dialogs of type T.
template <class T>
std::vector<T*> open_dialogs() {
    std::vector<T*> found;
    for (QDialog* dialog :
         open_dialogs_where([](QDialog& d) { return qobject_cast<T*>(&d) != nullptr; })) {
        found.push_back(qobject_cast<T*>(dialog));
    }
    return found;
}

/// when_dialog_opens for the first dialog of type T.
template <class T>
void when_opens(std::function<void(T&)> action) {
    when_dialog_opens([](QDialog& d) { return qobject_cast<T*>(&d) != nullptr; },
                      [action = std::move(action)](QDialog& d) { action(*qobject_cast<T*>(&d)); });
}

inline std::vector<QFileDialog*> open_file_dialogs() {
    return open_dialogs<QFileDialog>();
}
inline void when_file_dialog_opens(std::function<void(QFileDialog&)> action) {
    when_opens<QFileDialog>(std::move(action));
}

/// Presses the file dialog's accepting button.
void accept(QFileDialog& dialog);

/// Chooses path in an open file dialog as a user would, by typing it and accepting.
void choose_in(QFileDialog& dialog, const QString& path);

}  // namespace shell_test
