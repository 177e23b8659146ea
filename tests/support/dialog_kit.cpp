// The stand-ins the dialogs' tests drive the dialog core with.
#include "support/dialog_kit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <utility>

#include "commands/convert.h"
#include "support/golden.h"
#include "support/varn_builder.h"
#include "writer/output_file.h"

namespace test_support {

WarningAnswer ScriptedBoxes::warning_box(std::string_view text) {
    // Recording comes first because the number of texts then picks the answer: the second box
    // finds two texts and takes answers[1].
    texts.emplace_back(text);
    return texts.size() <= answers.size() ? answers[texts.size() - 1] : WarningAnswer::ok;
}

void ScriptedBoxes::load_error_box(std::string_view, std::string_view text) {
    load_errors.emplace_back(text);
}

int ScriptedChooser::choose_source_file(std::string& directory, std::string& file_name,
                                        const FileFilter& filter,
                                        std::string_view default_extension,
                                        std::string_view title) {
    // Recorded before the answers are looked at, so a cancelled choice counts as a call too. The
    // strings are copied because directory and file_name may be overwritten below.
    calls.push_back(ChooserCall{directory, file_name, std::string(filter.description),
                                std::string(filter.pattern), std::string(default_extension),
                                std::string(title)});
    if (answers.empty())
        return 0;
    // A copy, since pop_front destroys the element that front() refers to.
    const std::optional<std::string> answer = answers.front();
    answers.pop_front();
    // An empty optional uses up one answer and cancels just that choice, leaving directory and
    // file_name as they came.
    if (!answer)
        return 0;
    // The separator stays with the directory: "/tmp/a.map" becomes "/tmp/" and "a.map".
    const std::size_t name_at = file_name_at(*answer);
    directory = answer->substr(0, name_at);
    file_name = answer->substr(name_at);
    return 1;
}

int SpyChooser::choose_source_file(std::string& directory, std::string& file_name,
                                   const FileFilter& filter, std::string_view default_extension,
                                   std::string_view title) {
    // Read before this call counts itself, so it is true only for a call made from within another
    // one.
    const bool during_another = open_calls_ > 0;
    ++open_calls_;
    const int value =
        inner_.choose_source_file(directory, file_name, filter, default_extension, title);
    --open_calls_;
    // Results stand in the order the calls return: a nested call comes first, with during_another
    // true, and the outer one after it with false.
    results.push_back(Result{value, during_another});
    return value;
}

ConversionOutcome RecordingCommands::convert(Conversion conversion, const std::string& path,
                                             ReportText& out) {
    calls.push_back(CommandCall{conversion, path});
    out.assign(report);
    return outcome;
}

ConversionOutcome NoCommands::convert(Conversion, const std::string& path, ReportText&) {
    ADD_FAILURE() << "a button's conversion ran on " << path;
    return {};
}

ConversionOutcome convert_running_out(Conversion conversion, const std::string& path,
                                      ReportText& report, MessageSink& sink) {
    ConvertOptions options;
    // The hook throws instead of returning, which places the failure after the document step
    // rather than at the start of the conversion.
    options.after_document = [](Conversion, const YORLData&, const std::string&,
                                std::string&) -> bool { throw std::bad_alloc(); };
    return ::convert(conversion, path, report, sink, options);
}

ConversionOutcome RunningOutCommands::convert(Conversion conversion, const std::string& path,
                                              ReportText& report) {
    return convert_running_out(conversion, path, report, sink);
}

void RecordingView::wake_batch() {
    // Runs on the worker, so it touches the tally alone and leaves the recorded vectors to the
    // window's thread.
    wakes_.add();
}

// The count starts at 0 and each wait asks for a total, not for a new wake, so a wake that came
// before this call still counts. The view must therefore be fresh for the batch.
void tick_to_the_end(DialogCore& core, RecordingView& view) {
    // A worker wakes the window once, at the end; a batch on the window's thread after each
    // file, each tick converting the next.
    std::size_t wakes = 0;
    do {
        if (!view.wait_for_wakes(++wakes)) {
            // The wait for wake number wakes failed, so one fewer had arrived.
            ADD_FAILURE() << "the batch's worker stopped waking the window after " << wakes - 1
                          << " wakes";
            return;
        }
    } while (!core.batch_tick());
}

// Splits at "\n" only, so a "\r" before it stays on its line. "a\nb" gives "a" and "b"; an empty
// report gives one empty line.
std::vector<std::string> lines_of(const std::string& report) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(report.substr(start, end - start));
    lines.push_back(report.substr(start));
    return lines;
}

ExamplesFolder::ExamplesFolder() {
    // The folder has to exist first, as write_file creates files but no directories. dir and
    // folder are already set by their member initialisers.
    std::filesystem::create_directories(path_of(folder));
    for (const char* name : kExampleNames)
        write_file(file(name), example_bytes(name));
}

void write_damaged_scenario(const std::string& path) {
    write_file(path, varn_scenario_with_wrong_unit_counts());
}

std::size_t damaged_scenario_warnings() {
    TempDir dir;
    write_damaged_scenario(dir.file("damaged.scn"));
    ReportText report;
    RecordingSink sink;
    ::convert({SourceFormat::varn, Document::scenario}, dir.file("damaged.scn"), report, sink);
    // Counted by converting, so tests need no fixed number that would go stale when the scenario
    // or the checks change.
    return sink.checks().size();
}

// The returned function keeps references to both tallies, so they must outlive every call of it.
// The flag first lives in the function object itself, hence mutable, and a copy made before the
// first call would pause once on its own.
DialogBatch::Convert pausing_first_file(Tally& in_first_file, Tally& released) {
    return [&in_first_file, &released, first = true](Conversion conversion, const std::string& path,
                                                     MessageSink& sink) mutable {
        if (first) {
            first = false;
            // Raised before the wait: the other side releases the file only after seeing this, so
            // the reverse order would leave both waiting.
            in_first_file.add();
            // A wait that runs out is recorded as a failure and the conversion goes on, so the
            // batch can still end.
            if (!released.wait_for(1))
                ADD_FAILURE() << "the first file was never let go on";
        }
        ReportText report;
        return ::convert(conversion, path, report, sink);
    };
}

CoreBatch core_batch(std::vector<std::string> dropped, bool stop_in_first_file) {
    ScriptedChooser chooser;
    NoCommands commands;
    RecordingView view;
    DialogCore core{chooser, commands, view};
    // The first file waits, while it converts, until the window's thread has seen its progress
    // (and pressed Escape if asked to).
    Tally in_first_file;
    Tally released;
    // Set before start_batch, so that the first file already goes through the pausing conversion.
    core.batch_convert = pausing_first_file(in_first_file, released);
    core.start();
    if (!core.start_batch(std::move(dropped))) {
        ADD_FAILURE() << "the core refused the batch";
        return {};
    }
    std::string progress;
    if (in_first_file.wait_for(1)) {
        // The first file is still held here, so this tick must not report the end; it makes the
        // core show its progress, which is copied before later reports follow.
        EXPECT_FALSE(core.batch_tick());
        progress = view.reports.back();
        // Pressed while the file is held, so the stop falls inside the first file on every run,
        // whatever the timing.
        if (stop_in_first_file)
            core.command(ID_CANCEL);
    } else {
        ADD_FAILURE() << "the batch converted no file";
    }
    // Raised even when no file was seen to start, so that a late worker is not left waiting while
    // the loop below waits for its wakes.
    released.add();
    tick_to_the_end(core, view);
    return CoreBatch{progress, view.reports.back(),
                     view.captions.empty() ? std::string() : view.captions.back()};
}

}  // namespace test_support
