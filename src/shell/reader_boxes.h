// The VARN reader's messages as the dialogs show them: a box per consistency warning, with a
// second button that shows no further warning of the same conversion, and a box for a failed
// scenario load. A damaged file can raise tens of thousands of warnings, each a modal box.
#pragma once

#include <string>
#include <string_view>

#include "shell/converter_commands.h"
#include "shell/map_picture.h"
#include "varn/message_sink.h"

/// How the user dismissed a warning box.
enum class WarningAnswer { ok, ignore_all };

/// The boxes of a windowing system.
class ReaderBoxes {
  public:
    virtual ~ReaderBoxes() = default;
    /// Shows a consistency warning's text with the buttons OK and Ignore All, under caption (the
    /// file's name in a batch; empty for the box's usual caption); returns once the user has
    /// dismissed it.
    virtual WarningAnswer warning_box(std::string_view text, std::string_view caption) = 0;
    /// Shows a failed scenario load; returns once the user has dismissed it.
    virtual void load_error_box(std::string_view caption, std::string_view text) = 0;
};

/// Whether a failed scenario load opens a box: yes for a button's conversion; no in a batch,
/// which would wait for a click, where the file's line says why.
enum class LoadErrorBoxes { shown, left_to_the_line };

/// The messages of the conversions of a button or of a batch: each warning in its box, under
/// caption, until the user answers one with Ignore All (for the rest of a batch, as the same
/// messages serve each of its files); the load error as load_errors says.
class ConversionMessages : public MessageSink {
  public:
    explicit ConversionMessages(ReaderBoxes& boxes,
                                LoadErrorBoxes load_errors = LoadErrorBoxes::shown)
        : boxes_(boxes), load_errors_(load_errors) {}

    /// The warning boxes' caption: the file's name in a batch; empty for the box's usual one.
    std::string caption;

    void warning(std::string_view check, std::string_view file, int line) override;
    void load_error(std::string_view caption, std::string_view text) override;

  private:
    ReaderBoxes& boxes_;
    LoadErrorBoxes load_errors_;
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
