// A batch of dropped files and folders as the dialogs convert it, with no windowing system's
// type: which files the list stands for (the plan every front end shares), one line per file,
// the summary line and the caption; progress and stopping for the dialog's window while its worker
// thread runs the batch; and the relay that shows the worker's warning boxes on the window's
// thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/conversion.h"
#include "shell/reader_boxes.h"
#include "varn/message_sink.h"

/// How the files of a batch ended. Each file counts once: converted (without warnings),
/// converted with warnings repaired, failed, skipped (not a file to convert), or not reached
/// because the batch was stopped.
struct BatchCounts {
    std::size_t converted = 0;
    std::size_t with_warnings = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
    std::size_t not_reached = 0;
    friend bool operator==(const BatchCounts&, const BatchCounts&) = default;
};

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

/// The part of paths the lines leave out: the folder, with its separator, that holds every
/// dropped path; empty when they have none in common.
std::string common_folder(const std::vector<std::string>& dropped);

/// A batch of dropped paths: run once, on one thread (the dialog's worker), while the dialog's
/// thread reads its progress and may stop it.
class DialogBatch {
  public:
    /// One conversion; by default the product's, with the sink receiving the reader's messages.
    using Convert =
        std::function<ConversionOutcome(Conversion, const std::string& path, MessageSink&)>;
    /// Called on the worker after each file that converted, with its source path: the place
    /// where a finished conversion is reported to whatever shows it.
    using Converted = std::function<void(Conversion, const std::string& path)>;

    explicit DialogBatch(std::vector<std::string> dropped);

    Convert convert;
    Converted converted;

    /// Runs the batch: each file converts with the conversion its extension names, in the order
    /// of the command-line tool (so a later file's document replaces an earlier one's, as
    /// there), until the end or until stop() was called, after the file in progress. The
    /// consistency warnings go to boxes, each captioned with its file's name; Ignore All in one
    /// of them ignores every later warning of the batch.
    void run(ReaderBoxes& boxes);

    /// From any thread: no file starts after the one in progress.
    void stop();
    /// From any thread: the report box's text while the batch runs, "Converting file 3 of 20:
    /// NAME" and how to stop it.
    std::string progress_text() const;
    /// From any thread: whether run has returned.
    bool finished() const;

    /// Once finished: the caption, the lines and the summary, the counts.
    const std::string& caption() const { return caption_; }
    std::string report() const;
    const BatchCounts& counts() const { return counts_; }

  private:
    std::vector<std::string> dropped_;
    std::string caption_;
    std::vector<std::string> lines_;
    BatchCounts counts_;

    mutable std::mutex mutex_;
    bool started_ = false;
    bool stopped_ = false;
    bool finished_ = false;
    std::size_t current_ = 0;
    std::size_t total_ = 0;
    std::string current_name_;
};

/// The boxes of a batch's worker: each box is shown by the dialog's thread (a window belongs to
/// the thread that made it) while the worker waits for the answer.
class BoxRelay : public ReaderBoxes {
  public:
    /// wake is called on the worker after a box is asked for: it makes the dialog's thread call
    /// serve soon (a posted message); the dialog's timer calls serve as well.
    explicit BoxRelay(std::function<void()> wake) : wake_(std::move(wake)) {}

    /// On the worker: waits until the dialog's thread has shown the box and the user answered.
    WarningAnswer warning_box(std::string_view text, std::string_view caption) override;
    void load_error_box(std::string_view caption, std::string_view text) override;

    /// On the dialog's thread: shows the box asked for, if one is and it is not already shown,
    /// on boxes and hands the answer to the worker. Returns whether it showed one.
    bool serve(ReaderBoxes& boxes);
    /// From now on every box is answered OK at once without being shown, also one the worker
    /// waits for: the dialog is going away and joins its worker.
    void close();

  private:
    struct Request {
        bool warning = true;
        std::string caption;
        std::string text;
    };
    WarningAnswer ask(Request request);

    std::function<void()> wake_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<Request> asked_;
    std::optional<WarningAnswer> answer_;
    bool serving_ = false;
    bool closed_ = false;
};
