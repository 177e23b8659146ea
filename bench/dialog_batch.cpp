// The dialog's batch as a whole program, for comparing its speed with the command-line tool's:
// the paths given convert as a dropped list does in the dialog, through the dialog core, on one
// worker thread while this thread ticks as the dialog's thread does (every 100 ms, and whenever
// the worker wakes it). Prints the report's last line, the summary.
//
//   dialog_batch PATH...
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "dialog/dialog_core.h"

namespace {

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

// The report box: keeps the last text shown. The worker's wake is a flag this thread waits on
// between ticks, as the dialog's window waits for a posted message or its timer.
class KeptView : public DialogView {
  public:
    std::string report;
    void show_caption(std::string_view) override {}
    void show_report(std::string_view text) override { report = text; }
    void end_dialog(int) override {}
    void enable_commands(bool) override {}
    void wake_batch() override {
        std::lock_guard lock(mutex);
        woken = true;
        wake.notify_one();
    }
    void set_batch_timer(bool) override {}

    // Waits until the worker wakes this thread, or 100 ms (the timer's tick).
    void wait_for_tick() {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(100), [&] { return woken; });
        woken = false;
    }

  private:
    std::mutex mutex;
    std::condition_variable wake;
    bool woken = false;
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
    DialogCore core(chooser, commands, view);
    core.start();

    if (!core.start_batch(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs("dialog_batch: the batch did not start\n", stderr);
        return 1;
    }
    while (!core.batch_tick())
        view.wait_for_tick();
    const std::size_t last = view.report.rfind('\n');
    std::printf("%s\n", view.report.substr(last == std::string::npos ? 0 : last + 1).c_str());
    return 0;
}
