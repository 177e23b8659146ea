// What every realisation of the converter dialog does the same way, with no windowing system's
// type: the flow from a button to the file chooser, the conversion and the report box, the
// caption rule, and the refusal of every command while a conversion runs.
#pragma once

#include <string>
#include <string_view>

#include "model/report_text.h"
#include "shell/converter_commands.h"
#include "shell/dialog_table.h"
#include "shell/file_chooser.h"

/// The parts of a dialog window the core changes.
class DialogView {
  public:
    virtual ~DialogView() = default;
    /// Puts the chosen file's name (bytes of this system's file names) in the caption.
    virtual void show_caption(std::string_view file_name) = 0;
    /// Replaces the report box's content with a report text (the conversions' bytes).
    virtual void show_report(std::string_view report) = 0;
    /// Ends the dialog with result.
    virtual void end_dialog(int result) = 0;
};

/// The dialog's state and its commands. It keeps the directory and the file name of the last
/// choice and the report text for as long as it lives.
class DialogCore {
  public:
    DialogCore(FileChooser& chooser, ConverterCommands& commands, DialogView& view)
        : chooser_(chooser), commands_(commands), view_(view) {}

    /// The dialog's start: no directory or file name yet, the greeting in the report box.
    void start();

    /// Carries out a command: ID_CANCEL ends the dialog with 0, the six button ids run their
    /// conversion, every other id (ID_OK among them) does nothing. While a conversion runs (a
    /// warning box of the conversion leaves the dialog's buttons live) every command does
    /// nothing.
    void command(int id);

    /// True while a conversion runs.
    bool busy() const { return converting_; }
    const std::string& directory_text() const { return directory_text_; }
    const std::string& file_name_text() const { return file_name_text_; }
    const ReportText& report_text() const { return report_text_; }

  private:
    void run_command(const DialogCommand& entry);

    FileChooser& chooser_;
    ConverterCommands& commands_;
    DialogView& view_;
    std::string directory_text_;
    std::string file_name_text_;
    ReportText report_text_;
    bool converting_ = false;
};

/// Bytes as UTF-8 text to show: the bytes themselves when they are valid UTF-8 (paths of this
/// system), otherwise each byte as its Latin-1 character (names read from the legacy files), so
/// that no byte is lost.
std::string display_utf8(std::string_view bytes);

/// The report box's text: the conversion's report as it is, then a line of its own for each of
/// what the outcome tells, in this order: the reason of a failure, the scramble mask found from
/// the check values, the number of consistency warnings (with, when the file loaded, that the
/// scenario or the map was repaired as it loaded). A conversion that succeeded without any of
/// them shows its report alone.
std::string report_box_text(std::string_view report, const ConversionOutcome& outcome,
                            Conversion conversion);
