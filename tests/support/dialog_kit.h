// The stand-ins the dialogs' tests drive the dialog core with, whichever window shows it (the core
// alone, the Qt dialog, the Windows dialog): warning boxes and file choices answered from a
// script, conversions that record what they were asked or run out of memory, a view that records
// what the core shows, the bundled examples in a folder of their own, the damaged scenario, and a
// batch as the core shows it with no window, for a dialog's test to compare its window with.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/converter_commands.h"
#include "dialog/dialog_core.h"
#include "dialog/file_chooser.h"
#include "dialog/reader_boxes.h"
#include "support/files.h"
#include "support/recording_sink.h"
#include "support/tally.h"

namespace test_support {

/// Warning boxes answered from a script (OK once it has run out), recording each box's text and
/// the texts of the load errors.
class ScriptedBoxes : public ReaderBoxes {
  public:
    std::vector<WarningAnswer> answers;
    std::vector<std::string> texts;
    std::vector<std::string> load_errors;

    WarningAnswer warning_box(std::string_view text) override;
    void load_error_box(std::string_view caption, std::string_view text) override;
};

/// One call of choose_source_file as the chooser received it.
struct ChooserCall {
    std::string directory;
    std::string file_name;
    std::string description;
    std::string pattern;
    std::string default_extension;
    std::string title;
};

/// Answers each choice with the next scripted path (split after its last folder separator, as a
/// file dialog hands it over), or cancels when the answer is empty or no answer is left. With no
/// answers it stands for a chooser that must not be asked: its calls say whether it was.
class ScriptedChooser : public FileChooser {
  public:
    std::deque<std::optional<std::string>> answers;
    std::vector<ChooserCall> calls;

    int choose_source_file(std::string& directory, std::string& file_name, const FileFilter& filter,
                           std::string_view default_extension, std::string_view title) override;
};

/// Passes each choice on to another chooser and records the calls and their results.
class SpyChooser : public FileChooser {
  public:
    explicit SpyChooser(FileChooser& inner) : inner_(inner) {}
    struct Result {
        int value = 0;
        bool during_another = false;  // made while an earlier call had not returned yet
    };
    std::vector<Result> results;

    int choose_source_file(std::string& directory, std::string& file_name, const FileFilter& filter,
                           std::string_view default_extension, std::string_view title) override;

  private:
    FileChooser& inner_;
    int open_calls_ = 0;
};

/// One conversion as the commands received it.
struct CommandCall {
    Conversion conversion;
    std::string path;
};

/// Records every conversion, replaces the report with a fixed text and returns a fixed outcome.
class RecordingCommands : public ConverterCommands {
  public:
    std::string report = "converted\r\n";
    ConversionOutcome outcome{ConversionStatus::converted, {}, {}, 0};
    std::vector<CommandCall> calls;

    ConversionOutcome convert(Conversion conversion, const std::string& path,
                              ReportText& out) override;
};

/// Conversions no button may run: each one is a test failure.
class NoCommands : public ConverterCommands {
  public:
    ConversionOutcome convert(Conversion, const std::string&, ReportText&) override;
};

/// The product's conversion, where the memory runs out once the document is written (as drawing
/// a large map's picture may): the conversion throws std::bad_alloc from inside.
ConversionOutcome convert_running_out(Conversion conversion, const std::string& path,
                                      ReportText& report, MessageSink& sink);

/// The buttons' conversions, each running out of memory as convert_running_out does.
class RunningOutCommands : public ConverterCommands {
  public:
    RecordingSink sink;
    ConversionOutcome convert(Conversion conversion, const std::string& path,
                              ReportText& report) override;
};

/// The parts of a window the core changes, recorded; the worker's wakes counted, so that a test
/// can wait for them as the window's thread waits for a posted message.
class RecordingView : public DialogView {
  public:
    std::vector<std::string> captions;
    std::vector<std::string> reports;
    std::vector<bool> enabled;
    std::vector<bool> timer;
    int ended = -1;

    void show_caption(std::string_view name) override { captions.emplace_back(name); }
    void show_report(std::string_view report) override { reports.emplace_back(report); }
    void end_dialog(int result) override { ended = result; }
    void enable_commands(bool on) override { enabled.push_back(on); }
    void set_batch_timer(bool running) override { timer.push_back(running); }
    /// On the worker.
    void wake_batch() override;
    /// Waits until the worker has woken the window count times in all; false when it has not
    /// within a minute.
    [[nodiscard]] bool wait_for_wakes(std::size_t count) { return wakes_.wait_for(count); }

  private:
    Tally wakes_;
};

/// Ticks core as the window's thread does, once for each wake, until the batch it runs has
/// ended.
void tick_to_the_end(DialogCore& core, RecordingView& view);

/// The lines of a finished batch's report, the summary the last.
std::vector<std::string> lines_of(const std::string& report);

/// The names of the four bundled examples, in the order of a folder listing.
inline constexpr const char* kExampleNames[] = {"conquest.kos", "continent.map", "invasion.scn",
                                                "island.kol"};

/// A folder named "examples" in a fresh temporary folder, holding the four bundled examples.
struct ExamplesFolder {
    TempDir dir;
    std::string folder = dir.file("examples");
    ExamplesFolder();
    /// name inside the folder.
    std::string file(std::string_view name) const { return joined(folder, name); }
};

/// Writes at path a VARN scenario whose unit counts disagree with its units: it converts, each
/// disagreement a consistency warning (tens of them).
void write_damaged_scenario(const std::string& path);
/// The number of consistency warnings the damaged scenario raises, counted by a conversion of its
/// own.
std::size_t damaged_scenario_warnings();

/// A batch's conversion (the product's) whose first file waits, while it converts, until
/// released has been raised, after raising in_first_file: the moment a test presses Escape in.
DialogBatch::Convert pausing_first_file(Tally& in_first_file, Tally& released);

/// What a dialog shows of a batch, as the dialog core makes it with no window.
struct CoreBatch {
    std::string progress_in_first_file;  // the report box while the first file converts
    std::string report;                  // the report box once the batch has ended
    std::string caption;
};

/// Runs a batch of dropped through the dialog core, with no window, and with stop_in_first_file
/// presses Escape while the first file converts. A dialog's test runs the same on a copy of its
/// files and checks that its window shows the same.
CoreBatch core_batch(std::vector<std::string> dropped, bool stop_in_first_file);

}  // namespace test_support
