// The VARN reader's messages shown to the user as modal message boxes.
#pragma once

#include "dialog/reader_boxes.h"

class QWidget;

/// Shows each consistency warning and each scenario load error in a modal box and returns when
/// the user has dismissed it.
class MessageBoxSink : public ReaderBoxes {
  public:
    /// owner: the hidden owner window, owner of the load error box; it must outlive the sink.
    explicit MessageBoxSink(QWidget* owner) : owner_(owner) {}

    /// From now on every box is centred over dialog (the converter dialog), whatever window is
    /// active when it opens; before, over the active window. dialog must outlive the sink's
    /// boxes.
    void show_over(const QWidget* dialog) { over_ = dialog; }

    WarningAnswer warning_box(std::string_view text) override;
    void load_error_box(std::string_view caption, std::string_view text) override;

  private:
    QWidget* owner_;
    const QWidget* over_ = nullptr;
};
