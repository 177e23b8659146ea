// A batch of dropped files and folders as the dialogs convert it.
#include "shell/dialog_batch.h"

#include <algorithm>

#include "batch/batch.h"
#include "commands/convert.h"
#include "commands/outcome_text.h"
#include "platform/file_names.h"
#include "writer/output_file.h"

namespace {

// path without the separators that end it (a root keeps one).
std::string_view without_trailing_separators(std::string_view path) {
    // The size test comes first, so back() is never called on an empty path. "/maps//" becomes
    // "/maps", while "/" stays as it is.
    while (path.size() > 1 && is_path_separator(path.back()))
        path.remove_suffix(1);
    return path;
}

}  // namespace

std::string batch_summary(const BatchCounts& counts) {
    std::string line = std::to_string(counts.converted) + " converted, " +
                       std::to_string(counts.with_warnings) +
                       " converted with warnings repaired, " + std::to_string(counts.failed) +
                       " failed, " + std::to_string(counts.skipped) + " skipped";
    // The four counts above are written even when zero; this part appears only when stopping left
    // items unconverted.
    if (counts.not_reached > 0)
        line += ", " + std::to_string(counts.not_reached) + " not converted (stopped)";
    return line;
}

std::string batch_line(std::string_view name, Conversion conversion, const std::string& path,
                       const ConversionOutcome& outcome) {
    std::string line(name);
    line += ": ";
    const OutcomeWords words = outcome_words(conversion, outcome);
    if (!words.failed) {
        line += "converted";
        if (!words.warnings_repaired.empty())
            line += ", " + words.warnings_repaired;
    } else {
        if (const auto document = failed_document(conversion, path, outcome)) {
            // The second argument is a start position, so the document's name goes in without its
            // directory.
            line.append(*document, file_name_at(*document));
            line += ": ";
        }
        line += words.reason.empty() ? std::string("conversion failed") : words.reason;
    }
    // The note follows a success and a failure alike, because the mask may have been found before
    // the conversion failed.
    if (!words.mask_note.empty())
        line += "; " + words.mask_note;
    return line;
}

std::string batch_caption(const std::vector<std::string>& dropped, std::size_t files) {
    if (dropped.size() == 1) {
        // Trimming comes first because nothing follows a final separator: "/maps/" is captioned
        // "maps". A path that still yields no name falls through to the count.
        const std::string_view path = without_trailing_separators(dropped.front());
        const std::string_view name = path.substr(file_name_at(path));
        if (!name.empty())
            return std::string(name);
    }
    return std::to_string(files) + (files == 1 ? " file" : " files");
}

std::string common_folder(const std::vector<std::string>& dropped) {
    std::optional<std::string_view> common;
    for (const std::string& path : dropped) {
        const std::string_view trimmed = without_trailing_separators(path);
        const std::string_view folder = trimmed.substr(0, file_name_at(trimmed));
        if (!common) {
            common = folder;
            continue;
        }
        // The comparison is by character, so it can stop inside a name: "/a/b/" and "/a/bc/" agree
        // on "/a/b", which the loop below cuts back to "/a/". Without that cut, the shown names
        // would lose their first letters.
        const auto [left, right] =
            std::mismatch(common->begin(), common->end(), folder.begin(), folder.end());
        common = common->substr(0, static_cast<std::size_t>(left - common->begin()));
        // Back to the end of a whole folder's name.
        while (!common->empty() && !is_path_separator(common->back()))
            common->remove_suffix(1);
    }
    // With nothing dropped, no folder was ever set and the result is empty.
    return std::string(common.value_or(std::string_view()));
}

DialogBatch::DialogBatch(std::vector<std::string> dropped) : dropped_(std::move(dropped)) {}

void DialogBatch::run(ReaderBoxes& boxes) {
    {
        std::lock_guard lock(mutex_);
        started_ = true;
    }
    // The command-line tool's plan with --recursive: the same files in the same order, the same
    // conversions and the same reasons. A file of another extension is skipped, not refused.
    const BatchPlan plan = plan_batch(dropped_, true);
    const std::string folder = common_folder(dropped_);
    const auto shown_name = [&folder](const std::string& path) {
        // With no common folder the prefix is empty, which every path starts with, so the whole
        // path is shown.
        return path.starts_with(folder) ? path.substr(folder.size()) : path;
    };
    {
        std::lock_guard lock(mutex_);
        // total_ takes the lock because progress_text reads it from the dialog's thread; caption_
        // and lines_ below go without, since they are meant to be read only after the run has
        // finished.
        total_ = plan.items.size();
    }
    caption_ = batch_caption(dropped_, plan.files);
    lines_.reserve(plan.items.size());

    // One sink serves the whole batch; only its caption changes from file to file.
    ConversionMessages messages(boxes, LoadErrorBoxes::left_to_the_line);
    // One file at a time, in the plan's order: a later file's document replaces an earlier one's,
    // as the tool's one job leaves it, and the warning boxes come file after file.
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        const BatchItem& item = plan.items[i];
        const std::string name = shown_name(item.path);
        {
            std::lock_guard lock(mutex_);
            // The stop flag is tested in the same locked step that announces the next file, so a
            // stop arriving later lets that file finish. Stopped at i = 2 of 5 items, 3 are not
            // reached and current_ stays 2, which report() prints as the last file.
            if (stopped_) {
                counts_.not_reached = plan.items.size() - i;
                break;
            }
            current_ = i + 1;
            current_name_ = name;
        }
        if (!item.is_file()) {
            lines_.push_back(name + ": " + item.problem);
            // The conditional yields the counter itself, not a copy, so the increment lands in
            // counts_.
            ++(item.error ? counts_.failed : counts_.skipped);
            continue;
        }
        const std::optional<Conversion> conversion = plan.conversions[i];
        if (!conversion) {
            lines_.push_back(name + ": skipped, not a kol, kos, map or scn file");
            ++counts_.skipped;
            continue;
        }
        messages.caption = name;
        ConversionOutcome outcome;
        // An assigned function replaces the built-in conversion. The fallback needs its leading ::
        // because the member of the same name hides the free function here.
        if (convert) {
            outcome = convert(*conversion, item.path, messages);
        } else {
            ReportText report;
            outcome = ::convert(*conversion, item.path, report, messages);
        }
        lines_.push_back(batch_line(name, *conversion, item.path, outcome));
        if (outcome.status != ConversionStatus::converted) {
            ++counts_.failed;
            continue;
        }
        // Reached only by files that converted, so each file adds to one counter and the callback
        // below never hears of a failure.
        ++(outcome.warnings > 0 ? counts_.with_warnings : counts_.converted);
        if (converted)
            converted(*conversion, item.path);
    }
    // Set last and under the mutex: a thread that sees finished() return true also sees the lines,
    // counts and caption written before it without a lock.
    std::lock_guard lock(mutex_);
    finished_ = true;
}

void DialogBatch::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
}

std::string DialogBatch::progress_text() const {
    std::lock_guard lock(mutex_);
    // Zero means that the plan is not ready yet, or that it holds no items.
    if (total_ == 0)
        return "Looking for files to convert...";
    std::string text = (stopped_ ? "Stopping after file " : "Converting file ") +
                       std::to_string(current_) + " of " + std::to_string(total_) + ": " +
                       current_name_;
    if (!stopped_)
        text += "\n\nPress Escape to stop after this file.";
    return text;
}

bool DialogBatch::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

std::string DialogBatch::report() const {
    std::size_t size = 0;
    for (const std::string& line : lines_)
        size += line.size() + 1;
    std::string text;
    text.reserve(size + 100);
    for (const std::string& line : lines_) {
        text += line;
        text += '\n';
    }
    // A stop requested during the last file leaves nothing unreached, so no stop line is added.
    // current_ is 0 when the stop came before the first file.
    if (counts_.not_reached > 0) {
        text += current_ == 0 ? std::string("Stopped before the first file.\n")
                              : "Stopped after file " + std::to_string(current_) + " of " +
                                    std::to_string(total_) + ".\n";
    }
    text += batch_summary(counts_);
    return text;
}

WarningAnswer BoxRelay::ask(Request request) {
    {
        std::lock_guard lock(mutex_);
        // Without this test, a box asked for after close() would wait for a thread that may
        // already be joining this one.
        if (closed_)
            return WarningAnswer::ok;
        asked_ = std::move(request);
        answer_.reset();
    }
    // Called without the mutex, which serve needs as soon as the dialog's thread reacts.
    wake_();
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so an answer given between wake_ and this line is
    // not missed.
    answered_.wait(lock, [this] { return answer_.has_value() || closed_; });
    // Clearing the request keeps the next timer call of serve from showing the same box again.
    asked_.reset();
    const WarningAnswer answer = answer_.value_or(WarningAnswer::ok);
    answer_.reset();
    return answer;
}

WarningAnswer BoxRelay::warning_box(std::string_view text, std::string_view caption) {
    return ask({true, std::string(caption), std::string(text)});
}

void BoxRelay::load_error_box(std::string_view caption, std::string_view text) {
    // The answer is dropped, but the worker still waits until the box has been dismissed.
    ask({false, std::string(caption), std::string(text)});
}

bool BoxRelay::serve(ReaderBoxes& boxes) {
    Request request;
    {
        // An answer still present means the worker has not yet woken to collect it; the request is
        // then already served and must not be shown twice.
        std::lock_guard lock(mutex_);
        // A box already open runs its own event loop, in which the timer calls serve again.
        if (!asked_ || serving_ || answer_ || closed_)
            return false;
        // A copy, because the box is shown without the lock and close() can meanwhile let the
        // worker clear the request.
        request = *asked_;
        serving_ = true;
    }
    WarningAnswer answer = WarningAnswer::ok;
    if (request.warning)
        answer = boxes.warning_box(request.text, request.caption);
    else
        boxes.load_error_box(request.caption, request.text);
    {
        std::lock_guard lock(mutex_);
        serving_ = false;
        answer_ = answer;
    }
    answered_.notify_all();
    return true;
}

void BoxRelay::close() {
    {
        std::lock_guard lock(mutex_);
        // Changed under the mutex so that a worker between testing its condition and falling
        // asleep cannot miss the notification below.
        closed_ = true;
    }
    answered_.notify_all();
}
