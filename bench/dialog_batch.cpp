// The dialog's batch as a whole program, for comparing its speed with the command-line tool's:
// the paths given convert as a dropped list does in the dialog, on one worker thread while this
// thread ticks as the dialog's timer does (every 100 ms: the progress, a warning box asked for,
// the end). Warning boxes are answered OK unseen. Prints the summary line.
//
//   dialog_batch PATH...
#include "shell/dialog_batch.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every warning answered OK, as a user who presses Enter in each box.
class UnseenBoxes : public ReaderBoxes {
  public:
    WarningAnswer warning_box(std::string_view, std::string_view) override {
        return WarningAnswer::ok;
    }
    void load_error_box(std::string_view, std::string_view) override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: dialog_batch PATH...\n", stderr);
        return 2;
    }
    DialogBatch batch(std::vector<std::string>(argv + 1, argv + argc));
    BoxRelay relay([] {});
    UnseenBoxes boxes;
    std::thread worker([&] { batch.run(relay); });
    std::string progress;
    while (!batch.finished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        relay.serve(boxes);
        progress = batch.progress_text();
    }
    worker.join();
    std::printf("%s\n", batch_summary(batch.counts()).c_str());
    return batch.counts().failed == 0 ? 0 : 1;
}
