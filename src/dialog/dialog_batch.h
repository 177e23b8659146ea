// A batch of dropped files and folders as the dialogs convert it, with no windowing system's
// type: which files the list stands for (the plan every front end shares), one line per file with
// its consistency warnings grouped below it, the summary line and the caption; progress and
// stopping for the dialog's window while its worker thread runs the batch.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"
#include "model/conversion.h"
#include "varn/message_sink.h"

/// The summary line: "3 converted, 1 converted with warnings repaired, 1 failed, 2 skipped",
/// with ", 5 not converted (stopped)" when the batch was stopped.
std::string batch_summary(const BatchCounts& counts);

/// The line of a file that was converted or failed: "NAME: converted", "NAME: converted, N
/// warnings repaired", or "NAME: REASON" (a document that could not be written: "NAME: DOCUMENT:
/// REASON"); a scramble mask found from the check values adds "; scramble mask 0xNN, found from
/// the check values".
std::string batch_line(std::string_view name, Conversion conversion, const std::string& path,
                       const ConversionOutcome& outcome);

/// The caption that names a batch: one folder or one file dropped, its name; else "N files",
/// N the files the batch holds.
std::string batch_caption(const std::vector<std::string>& dropped, std::size_t files);

/// Orders paths as a folder lists its files: by folder, then by name, byte for byte (as a batch
/// takes a dropped folder's files). Explorer hands the files of one selection over in no
/// particular order.
void order_as_a_folder_lists(std::vector<std::string>& paths);

/// The part of paths the lines leave out: the folder, with its separator, that holds every
/// dropped path; empty when they have none in common.
std::string common_folder(const std::vector<std::string>& dropped);

/// A file's consistency warnings as its batch report lists them: each distinct warning once, in
/// the order first raised, with how often it was raised. A scenario's load error is left to the
/// file's line, which says why it failed.
class GroupedWarnings : public MessageSink {
  public:
    void warning(std::string_view check, std::string_view file, int line) override;
    void load_error(std::string_view, std::string_view) override {}

    /// One line per distinct warning, "    Assertion Failed: CHECK / File FILE, line N (84
    /// times)" ("(once)" for one), appended to lines; none when no warning was raised.
    void append_lines(std::vector<std::string>& lines) const;
    /// Forgets the warnings, for the next file.
    void clear() { warnings_.clear(); }

  private:
    struct Warning {
        std::string check;
        std::string file;
        int line = 0;
        std::size_t count = 0;
    };
    std::vector<Warning> warnings_;
};

/// A batch of dropped paths: run once, on one thread (the dialog's worker, or the dialog's own
/// thread a file at a time when no worker could be started), while the dialog's thread reads its
/// progress and may stop it.
class DialogBatch {
  public:
    /// One conversion; by default the product's, with the sink receiving the reader's messages.
    using Convert =
        std::function<ConversionOutcome(Conversion, const std::string& path, MessageSink&)>;
    /// Called after each file that converted, with its source path: the place where a finished
    /// conversion is reported to whatever shows it.
    using Converted = std::function<void(Conversion, const std::string& path)>;

    explicit DialogBatch(std::vector<std::string> dropped);

    Convert convert;
    Converted converted;

    /// Runs the batch: each file converts with the conversion its extension names, in the order
    /// of the command-line tool (so a later file's document replaces an earlier one's, as
    /// there), until the end or until stop() was called, after the file in progress. No file
    /// opens a box: its consistency warnings are counted on its line and listed below it.
    void run();
    /// Runs the batch one item at a time: the first call finds the files, each call converts the
    /// next item. Returns false once the batch has finished (run is step until then).
    bool step();

    /// From any thread: no file starts after the one in progress.
    void stop();
    /// From any thread: the report box's text while the batch runs, "Converting file 3 of 20:
    /// NAME" and how to stop it; the numbers count the files, as the caption does.
    std::string progress_text() const;
    /// From any thread: whether run has returned.
    bool finished() const;

    /// Once finished: the caption, the lines and the summary, the counts.
    const std::string& caption() const { return caption_; }
    std::string report() const;
    const BatchCounts& counts() const { return counts_; }

  private:
    void plan();
    void convert_item(std::size_t index);

    std::vector<std::string> dropped_;
    BatchPlan plan_;
    std::string folder_;
    std::size_t next_ = 0;
    GroupedWarnings warnings_;
    std::string caption_;
    std::vector<std::string> lines_;
    BatchCounts counts_;

    mutable std::mutex mutex_;
    bool planned_ = false;
    bool stopped_ = false;
    bool finished_ = false;
    // The number of the file in progress among the batch's files, and how many it holds.
    std::size_t current_ = 0;
    std::size_t total_ = 0;
    std::string current_name_;
};
