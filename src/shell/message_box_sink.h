// The VARN reader's messages shown to the user as modal message boxes.
#pragma once

#include "varn/message_sink.h"

class QWidget;

/// Shows each consistency warning and each scenario load error in a modal box and returns when
/// the user has dismissed it.
class MessageBoxSink : public MessageSink {
  public:
    /// owner: the hidden owner window, owner of the load error box; it must outlive the sink.
    explicit MessageBoxSink(QWidget* owner) : owner_(owner) {}

    void warning(std::string_view check, std::string_view file, int line) override;
    void load_error(std::string_view caption, std::string_view text) override;

  private:
    QWidget* owner_;
};
