// The dialog's batch as a whole program, for comparing its speed with the command-line tool's:
// the paths given convert as a dropped list does in the dialog, through the dialog core, on one
// worker thread while this thread ticks as the dialog's thread does (every 100 ms, and whenever
// the worker wakes it). Warning boxes are answered OK unseen. Prints the report's last line, the
// summary.
//
//   dialog_batch PATH...
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/dialog_core.h"

namespace {

// Every warning answered OK, as a user who presses Enter in each box.
class UnseenBoxes : public ReaderBoxes {
  public:
    WarningAnswer warning_box(std::string_view, std::string_view) override {
        return WarningAnswer::ok;
    }
    void load_error_box(std::string_view, std::string_view) override {}
};

class NoChooser : public FileChooser {
  public:
    int choose_source_file(std::string&, std::string&, const FileFilter&, std::string_view,
                           std::string_view) override {
        return 0;
    }
};

class NoCommands : public ConverterCommands {
  public:
    ConversionOutcome convert(Conversion, const std::string&, ReportText&) override { return {}; }
};

// The report box: keeps the last text shown.
class KeptView : public DialogView {
  public:
    std::string report;
    void show_caption(std::string_view) override {}
    void show_report(std::string_view text) override { report = text; }
    void end_dialog(int) override {}
    void enable_commands(bool) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: dialog_batch PATH...\n", stderr);
        return 2;
    }
    NoChooser chooser;
    NoCommands commands;
    KeptView view;
    UnseenBoxes boxes;
    DialogCore core(chooser, commands, view, boxes);
    core.start();

    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
    core.start_batch(std::vector<std::string>(argv + 1, argv + argc), [&] {
        std::lock_guard lock(mutex);
        wake = true;
        woken.notify_one();
    });
    std::thread worker([&] { core.run_batch(); });
    while (!core.batch_tick()) {
        std::unique_lock lock(mutex);
        woken.wait_for(lock, std::chrono::milliseconds(100), [&] { return wake; });
        wake = false;
    }
    worker.join();
    core.end_batch();
    const std::size_t last = view.report.rfind('\n');
    std::printf("%s\n", view.report.substr(last == std::string::npos ? 0 : last + 1).c_str());
    return 0;
}
