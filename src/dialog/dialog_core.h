// What every realisation of the converter dialog does the same way, with no windowing system's
// type: the flow from a button to the file chooser, the conversion and the report box, the
// caption rule, the refusal of every command while a conversion runs, and the batches of dropped
// files and folders.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dialog/converter_commands.h"
#include "dialog/dialog_batch.h"
#include "dialog/dialog_table.h"
#include "dialog/file_chooser.h"
#include "model/report_text.h"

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
    /// Enables or disables the six buttons (disabled while a batch runs).
    virtual void enable_commands(bool enabled) = 0;
    /// From any thread: makes the window's thread call DialogCore::batch_tick soon (a posted
    /// message, behind the input and paint messages already waiting). The worker asks when the
    /// batch has ended; a batch that runs on the window's thread asks after each file.
    virtual void wake_batch() = 0;
    /// Starts or stops the window's timer that calls DialogCore::batch_tick on the window's
    /// thread, at least every half second, while a batch runs.
    virtual void set_batch_timer(bool running) = 0;
};

/// The dialog's state and its commands. It keeps the directory and the file name of the last
/// choice and the report text for as long as it lives.
class DialogCore {
  public:
    DialogCore(FileChooser& chooser, ConverterCommands& commands, DialogView& view)
        : chooser_(chooser), commands_(commands), view_(view) {}
    ~DialogCore();

    /// The dialog's start: no directory or file name yet, the greeting in the report box.
    void start();

    /// Carries out a command: ID_CANCEL ends the dialog with 0, the six button ids run their
    /// conversion, every other id (ID_OK among them) does nothing. While a conversion runs (a
    /// warning box of the conversion leaves the dialog's buttons live) every command does
    /// nothing; while a batch runs ID_CANCEL (Escape, the close box) stops it after the file in
    /// progress and every other command does nothing.
    void command(int id);

    /// A batch of dropped files and folders (or the program's arguments). Unless a conversion or
    /// a batch runs already (then it returns false and does nothing), disables the six buttons,
    /// shows the progress, starts the view's batch timer and the worker thread that runs the
    /// batch. The view then calls batch_tick on the window's thread on each tick of that timer
    /// and whenever the worker wakes it. When no thread can be started (the system has none
    /// left to give, as under a tight memory limit), the batch runs on the window's thread
    /// instead, a file per batch_tick, and its report says so.
    bool start_batch(std::vector<std::string> dropped);
    /// On the window's thread: shows the progress (and converts the next file of a batch that
    /// runs on this thread). Once the batch has finished, stops the timer, joins the worker and
    /// ends the batch: the caption names the batch, the report box holds a line per file and the
    /// summary, the buttons work again. Returns true when it ended the batch.
    bool batch_tick();
    /// The dialog goes away while a batch runs: the batch stops after the file in progress and
    /// the worker is joined. The view calls it before it stops being one (the core calls it too,
    /// when it is destroyed).
    void abandon_batch();

    /// How a batch's worker thread is started: the system's thread by default. Throws
    /// std::system_error when no thread can be started, as std::thread does.
    std::function<std::thread(std::function<void()>)> start_thread = [](std::function<void()> run) {
        return std::thread(std::move(run));
    };
    /// The conversion of each file of a batch; the product's when empty.
    DialogBatch::Convert batch_convert;
    /// The batch running or finished but not yet ended; null when there is none.
    const DialogBatch* batch() const { return batch_.get(); }

    /// True while a button's file chooser is open, its conversion or a batch runs: a batch
    /// cannot start then.
    bool busy() const { return choosing_ || converting_ || batch_ != nullptr; }
    const std::string& directory_text() const { return directory_text_; }
    const std::string& file_name_text() const { return file_name_text_; }
    const ReportText& report_text() const { return report_text_; }

  private:
    void run_command(const DialogCommand& entry);
    // Shows the progress; returns whether the batch has finished.
    bool show_batch_progress();

    FileChooser& chooser_;
    ConverterCommands& commands_;
    DialogView& view_;
    std::unique_ptr<DialogBatch> batch_;
    // The one thread that runs a batch; started for each batch and joined when it ends. Not
    // joinable while a batch runs on the window's thread.
    std::thread worker_;
    // Why the batch runs on the window's thread; empty while it runs on its worker.
    std::string no_worker_;
    std::string shown_progress_;
    std::string directory_text_;
    std::string file_name_text_;
    ReportText report_text_;
    bool converting_ = false;
    bool choosing_ = false;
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
