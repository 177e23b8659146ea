// The VARN reader's messages as the dialogs show them: a box per consistency warning, with a
// second button that shows no further warning of the same conversion, and a box for a failed
// scenario load. A damaged file can raise tens of thousands of warnings, each a modal box.
#pragma once

#include <string>
#include <string_view>

#include "dialog/converter_commands.h"
#include "dialog/map_window.h"
#include "varn/message_sink.h"

/// How the user dismissed a warning box.
enum class WarningAnswer { ok, ignore_all };

/// The boxes of a windowing system.
class ReaderBoxes {
  public:
    virtual ~ReaderBoxes() = default;
    /// Shows a consistency warning's text with the buttons OK and Ignore All; returns once the
    /// user has dismissed it.
    virtual WarningAnswer warning_box(std::string_view text) = 0;
    /// Shows a failed scenario load; returns once the user has dismissed it.
    virtual void load_error_box(std::string_view caption, std::string_view text) = 0;
};

/// The messages of a button's conversion: each warning in its box until the user answers one
/// with Ignore All, and the load error in its box. (A batch shows no box: its files' warnings are
/// counted and listed in its report.)
class ConversionMessages : public MessageSink {
  public:
    explicit ConversionMessages(ReaderBoxes& boxes) : boxes_(boxes) {}

    void warning(std::string_view check, std::string_view file, int line) override;
    void load_error(std::string_view caption, std::string_view text) override;

  private:
    ReaderBoxes& boxes_;
    bool ignoring_warnings_ = false;
};

/// Runs each conversion with the product's settings, its messages in the boxes; every conversion
/// starts showing warnings afresh.
class BoxedConverterCommands : public ConverterCommands {
  public:
    explicit BoxedConverterCommands(ReaderBoxes& boxes) : boxes_(boxes) {}

    ConversionOutcome convert(Conversion conversion, const std::string& path,
                              ReportText& report) override;
    /// Shows the map of each conversion that succeeds in view from now on; null for none.
    void show_maps_in(MapView* view) { map_view_ = view; }

  private:
    ReaderBoxes& boxes_;
    MapView* map_view_ = nullptr;
};
