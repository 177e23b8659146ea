// A batch of dropped files and folders as the dialogs convert it.
#include "dialog/dialog_batch.h"

#include <algorithm>
#include <utility>

#include "batch/batch.h"
#include "commands/convert.h"
#include "commands/outcome_text.h"
#include "platform/file_names.h"
#include "writer/output_file.h"

namespace {

// path without the separators that end it (a root keeps one).
std::string_view without_trailing_separators(std::string_view path) {
    // Stopping at one character keeps a root such as "/" from becoming an empty path.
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
    // The stopped part appears only when files were left over, so a batch that ran to its end has
    // just the four counts.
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
        // When the source was read but its document not written, the document's bare file name
        // goes between the item's name and the reason, to show which of the two files the reason
        // is about.
        if (const auto document = failed_document(conversion, path, outcome)) {
            line.append(*document, file_name_at(*document));
            line += ": ";
        }
        line += words.reason.empty() ? std::string("conversion failed") : words.reason;
    }
    if (!words.mask_note.empty())
        line += "; " + words.mask_note;
    return line;
}

// A single dropped path gives its own name, also with separators at its end: "/maps/north/" is
// shown as "north". Several paths, or one without a name such as a root, are shown as the number
// of files, which is the planned count and not the number of paths dropped.
std::string batch_caption(const std::vector<std::string>& dropped, std::size_t files) {
    if (dropped.size() == 1) {
        const std::string_view path = without_trailing_separators(dropped.front());
        const std::string_view name = path.substr(file_name_at(path));
        if (!name.empty())
            return std::string(name);
    }
    return std::to_string(files) + (files == 1 ? " file" : " files");
}

// Paths are compared by folder first and by name second, so files of one folder stay together:
// "/a/z" comes before "/a/b/c", as "/a/" sorts before "/a/b/". The views point into the strings
// being compared and live only for that comparison.
void order_as_a_folder_lists(std::vector<std::string>& paths) {
    const auto parts = [](const std::string& path) {
        const std::string_view whole = without_trailing_separators(path);
        const std::size_t name = file_name_at(whole);
        return std::pair{whole.substr(0, name), whole.substr(name)};
    };
    std::stable_sort(paths.begin(), paths.end(), [&](const std::string& a, const std::string& b) {
        return parts(a) < parts(b);
    });
}

// The result keeps its last separator, so cutting it off a path leaves a relative name. "/m/ab/x"
// and "/m/ac/y" first share "/m/a", which is cut back to "/m/". Paths that share no folder, or an
// empty list, give an empty string.
std::string common_folder(const std::vector<std::string>& dropped) {
    std::optional<std::string_view> common;
    for (const std::string& path : dropped) {
        const std::string_view trimmed = without_trailing_separators(path);
        const std::string_view folder = trimmed.substr(0, file_name_at(trimmed));
        if (!common) {
            common = folder;
            continue;
        }
        const auto [left, right] =
            std::mismatch(common->begin(), common->end(), folder.begin(), folder.end());
        common = common->substr(0, static_cast<std::size_t>(left - common->begin()));
        // Back to the end of a whole folder's name.
        while (!common->empty() && !is_path_separator(common->back()))
            common->remove_suffix(1);
    }
    return std::string(common.value_or(std::string_view()));
}

// Warnings with the same check, file and line share one entry, and new entries go to the end, so
// the lines come out in the order in which each warning was first raised.
void GroupedWarnings::warning(std::string_view check, std::string_view file, int line) {
    // The distinct warnings are the reader's checks, a fixed set of its own: a damaged file
    // repeats them, tens of thousands of times, but never makes more of them.
    for (Warning& known : warnings_) {
        if (known.line == line && known.check == check && known.file == file) {
            ++known.count;
            return;
        }
    }
    warnings_.push_back({std::string(check), std::string(file), line, 1});
}

void GroupedWarnings::append_lines(std::vector<std::string>& lines) const {
    for (const Warning& warning : warnings_) {
        lines.push_back("    Assertion Failed: " + warning.check + " / File " + warning.file +
                        ", line " + std::to_string(warning.line) +
                        (warning.count == 1 ? std::string(" (once)")
                                            : " (" + std::to_string(warning.count) + " times)"));
    }
}

DialogBatch::DialogBatch(std::vector<std::string> dropped) : dropped_(std::move(dropped)) {}

void DialogBatch::run() {
    while (step()) {
    }
}

// Each call does one piece of work: the first plans, each later one handles one item, and false
// means the batch is finished. A caller can thus do other work between calls, while run simply
// loops.
bool DialogBatch::step() {
    if (!planned_) {
        plan();
        return true;
    }
    {
        std::lock_guard lock(mutex_);
        if (finished_)
            return false;
        // A stop takes effect only here, between items, so a conversion under way is completed. If
        // it was the last item, nothing is left over and no file counts as not reached.
        if (next_ < plan_.items.size() && stopped_) {
            // The files not reached; a folder that gives none has no file to count.
            for (std::size_t i = next_; i < plan_.items.size(); ++i)
                counts_.not_reached += plan_.items[i].is_file() ? 1 : 0;
            next_ = plan_.items.size();
        }
        if (next_ == plan_.items.size()) {
            finished_ = true;
            return false;
        }
    }
    // The lock is released before the conversion starts; held through it, it would make stop and
    // progress_text wait until the file is done.
    convert_item(next_++);
    return true;
}

void DialogBatch::plan() {
    // The command-line tool's plan with --recursive: the same files in the same order, the same
    // conversions and the same reasons. A file of another extension is skipped, not refused.
    BatchPlan plan = plan_batch(dropped_, true);
    // The folder and caption come from the paths as dropped, not from the files found under them.
    folder_ = common_folder(dropped_);
    caption_ = batch_caption(dropped_, plan.files);
    lines_.reserve(plan.items.size());
    // The search for files is over by now, so the lock covers just the handover. planned_ is set
    // together with the plan and the total, so progress_text never sees one without the others.
    std::lock_guard lock(mutex_);
    plan_ = std::move(plan);
    total_ = plan_.files;
    planned_ = true;
}

void DialogBatch::convert_item(std::size_t index) {
    // One file at a time, in the plan's order: a later file's document replaces an earlier one's,
    // as the tool's one job leaves it.
    const BatchItem& item = plan_.items[index];
    // With an empty common folder the whole path is the name.
    const std::string name =
        item.path.starts_with(folder_) ? item.path.substr(folder_.size()) : item.path;
    if (!item.is_file()) {
        lines_.push_back(name + ": " + item.problem);
        ++(item.error ? counts_.failed : counts_.skipped);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Only files are counted, not folder problems, to match total_, which is the plan's number
        // of files. A file skipped below has already been counted as well.
        ++current_;
        current_name_ = name;
    }
    // conversions runs parallel to items, so one index serves both.
    const std::optional<Conversion> conversion = plan_.conversions[index];
    if (!conversion) {
        lines_.push_back(name + ": skipped, not a kol, kos, map or scn file");
        ++counts_.skipped;
        return;
    }
    // The grouped warnings belong to one file; without this the previous file's would be listed
    // again under this one.
    warnings_.clear();
    ConversionOutcome outcome;
    if (convert) {
        outcome = convert(*conversion, item.path, warnings_);
    } else {
        ReportText report;
        // The member convert hides the free function of that name, hence the leading colons. The
        // report text is dropped, since the batch shows only its own lines.
        outcome = ::convert(*conversion, item.path, report, warnings_);
    }
    lines_.push_back(batch_line(name, *conversion, item.path, outcome));
    warnings_.append_lines(lines_);
    // A failed file still has its warnings listed above, but it counts only as failed, so each
    // item lands in exactly one count.
    if (outcome.status != ConversionStatus::converted) {
        ++counts_.failed;
        return;
    }
    ++(outcome.warnings > 0 ? counts_.with_warnings : counts_.converted);
    if (converted)
        converted(*conversion, item.path);
}

void DialogBatch::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
}

std::string DialogBatch::progress_text() const {
    std::lock_guard lock(mutex_);
    // Until the first file starts there is no name to show, so the search text stays up after
    // planning too.
    if (!planned_ || current_ == 0)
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

// lines_ and counts_ are read here without the lock, while step changes them, so call this once
// finished returns true.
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
    if (counts_.not_reached > 0) {
        // current_ is the last file started: stopped after 2 of 5 files, the text says "Stopped
        // after file 2 of 5." and the summary counts 3 as not converted.
        text += current_ == 0 ? std::string("Stopped before the first file.\n")
                              : "Stopped after file " + std::to_string(current_) + " of " +
                                    std::to_string(total_) + ".\n";
    }
    text += batch_summary(counts_);
    return text;
}
