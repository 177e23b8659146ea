// The VARN reader's message boxes: a consistency warning and a failed scenario load.
#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

class QWidget;

/// A consistency warning: the error icon, no caption of its own, no owner, the buttons OK (also
/// the Enter and Escape keys) and Ignore All, modal to the whole program; shown centred over the
/// window of over (on the screen when null).
std::unique_ptr<QMessageBox> make_warning_box(const QString& text, const QWidget* over = nullptr);

/// The Ignore All button of a warning box.
QAbstractButton* ignore_all_button(const QMessageBox& box);

/// A failed scenario load: the given caption, the error icon, owned by owner, one OK button,
/// modal to the whole program. Since the owner is the hidden owner window, which has no place on
/// the screen, the box shows itself centred over the window of over (on the screen when null).
std::unique_ptr<QMessageBox> make_load_error_box(QWidget* owner, const QString& caption,
                                                 const QString& text,
                                                 const QWidget* over = nullptr);
