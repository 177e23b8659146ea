// One file of a dropped batch at a time, with the dialogs' words and the documents in memory.
#include "web/web_batch.h"

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "cli/tool_conversion.h"
#include "cli/tool_output.h"
#include "commands/convert.h"
#include "commands/outcome_text.h"
#include "model/report_text.h"
#include "platform/source_file.h"
#include "varn/message_sink.h"
#include "writer/output_file.h"

namespace {

// Keeps the reader's messages of one file: each warning on its own, and the tool's standard
// error as the tool keeps it.
class KeepingSink : public ToolMessageSink {
  public:
    explicit KeepingSink(WebItem& item) : ToolMessageSink(item.messages, false), item_(item) {}
    void warning(std::string_view check, std::string_view file, int line) override {
        item_.warnings.push_back(assertion_text(check, file, line));
        ToolMessageSink::warning(check, file, line);
    }
    void load_error(std::string_view title, std::string_view text) override {
        item_.load_error.append(text);
        ToolMessageSink::load_error(title, text);
    }

  private:
    WebItem& item_;
};

// Draws the map's picture row by row into sink, as the picture beside a document is drawn, or
// sampled down to the sink's bounds when it is larger.
void hand_over_picture(bool scenario, const YORLData& model, const WebPictureSink& sink) {
    PictureOptions options;
    options.scenario = scenario;
    auto drawn = std::make_unique<PictureRows>(model, options);
    if (drawn->empty())
        return;
    bool reduced = false;
    const std::int64_t full_width = drawn->width();
    const std::int64_t full_height = drawn->height();
    const std::int64_t most_width = sink.most_width > 0 ? sink.most_width : full_width;
    const std::int64_t most_height = sink.most_height > 0 ? sink.most_height : full_height;
    if (full_width > most_width || full_height > most_height) {
        // Within fit x fit pixels, the longer side fit: the largest that keeps both bounds.
        const std::int64_t longer = std::max(full_width, full_height);
        const std::int64_t fit = std::max<std::int64_t>(
            1, std::min(most_width * longer / full_width, most_height * longer / full_height));
        options.fit = static_cast<std::int32_t>(fit);
        drawn = std::make_unique<PictureRows>(model, options);
        reduced = true;
    }
    PictureRows& rows = *drawn;
    const std::int32_t width = rows.width();
    const std::int32_t height = rows.height();
    if (sink.begin)
        sink.begin(width, height, picture_legend(model, options), reduced);
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * 4);
    for (std::int32_t y = 0; y < height; ++y) {
        rows.draw_row(y, indices.data());
        const auto colours = rows.colours();
        for (std::size_t x = 0; x < indices.size(); ++x) {
            const Rgb colour = colours[indices[x]];
            rgba[x * 4] = colour.r;
            rgba[x * 4 + 1] = colour.g;
            rgba[x * 4 + 2] = colour.b;
            rgba[x * 4 + 3] = 255;
        }
        if (sink.row)
            sink.row(y, rgba.data());
    }
}

// Opens the sources named as their user knows them from the folder their item is kept in.
class RootedSourceFiles : public SourceFiles {
  public:
    explicit RootedSourceFiles(const std::string& root) : root_(root) {}
    std::unique_ptr<SourceFile> open(const std::string& path, std::error_code& error) override {
        return open_source_file(root_.empty() ? path : root_ + "/" + path, error);
    }

  private:
    const std::string& root_;
};

std::string where_kept(const WebDropped& dropped) {
    return dropped.root.empty() ? dropped.path : dropped.root + "/" + dropped.path;
}

std::vector<WebDropped> where_they_are(const std::vector<std::string>& paths) {
    std::vector<WebDropped> dropped;
    dropped.reserve(paths.size());
    for (const std::string& path : paths)
        dropped.push_back({std::string(), path});
    return dropped;
}

}  // namespace

WebBatch::WebBatch(const std::vector<std::string>& dropped, bool map_from_scenario,
                   std::optional<std::uint8_t> scramble_mask)
    : WebBatch(where_they_are(dropped), map_from_scenario, scramble_mask) {}

WebBatch::WebBatch(std::vector<WebDropped> dropped, bool map_from_scenario,
                   std::optional<std::uint8_t> scramble_mask)
    : dropped_(std::move(dropped)), scramble_mask_(scramble_mask) {
    // The dialogs' plan: the command-line tool's with its folders' subfolders, where a file of
    // another extension is skipped; made on the paths where the items are kept.
    std::vector<std::string> kept;
    std::vector<std::string> known;
    kept.reserve(dropped_.size());
    known.reserve(dropped_.size());
    for (const WebDropped& item : dropped_) {
        kept.push_back(where_kept(item));
        known.push_back(item.path);
    }
    plan_ = plan_batch(kept, true);
    // The items come in the order of the dropped ones, each below the one it came from.
    known_.reserve(plan_.items.size());
    root_of_.reserve(plan_.items.size());
    std::size_t from = 0;
    for (const BatchItem& item : plan_.items) {
        const auto below = [&item](const std::string& path) {
            return item.path == path ||
                   (item.path.starts_with(path) && item.path.size() > path.size() &&
                    (path.ends_with('/') || item.path[path.size()] == '/'));
        };
        while (from + 1 < kept.size() && !below(kept[from]))
            ++from;
        const std::string& root = dropped_[from].root;
        if (!root.empty() && item.path.starts_with(root + "/"))
            known_.push_back(item.path.substr(root.size() + 1));
        else
            known_.push_back(item.path);
        root_of_.push_back(from);
    }
    if (map_from_scenario) {
        for (std::optional<Conversion>& conversion : plan_.conversions) {
            if (conversion && conversion->document == Document::scenario)
                conversion->document = Document::map_from_scenario;
        }
    }
    folder_ = common_folder(known);
    caption_ = batch_caption(known, plan_.files);
}

std::string WebBatch::shown_name(std::size_t index) const {
    const std::string& path = known_.at(index);
    return path.starts_with(folder_) ? path.substr(folder_.size()) : path;
}

WebItem WebBatch::convert(std::size_t index, const WebPictureSink* picture) {
    try {
        return convert_item(index, picture);
    } catch (const std::bad_alloc&) {
        // Whatever the conversion held is freed by now: the file fails, the batch goes on.
        WebItem item;
        item.name = shown_name(index);
        item.reason = "out of memory";
        item.line = item.name + ": " + item.reason;
        item.failed = true;
        ++counts_.failed;
        return item;
    }
}

WebItem WebBatch::convert_again(std::size_t index, const WebPictureSink* picture) {
    const BatchCounts counted = counts_;
    WebItem item = convert(index, picture);
    counts_ = counted;
    return item;
}

WebItem WebBatch::convert_item(std::size_t index, const WebPictureSink* picture) {
    WebItem item;
    const BatchItem& batch_item = plan_.items.at(index);
    item.name = shown_name(index);
    if (!batch_item.is_file()) {
        item.line = item.name + ": " + batch_item.problem;
        item.failed = batch_item.error;
        ++(item.failed ? counts_.failed : counts_.skipped);
        BatchItem known = batch_item;
        known.path = known_.at(index);
        item.messages = folder_result(known).messages;
        return item;
    }
    if (const auto failure = failures_.find(batch_item.path); failure != failures_.end()) {
        item.reason = failure->second;
        item.line = item.name + ": " + item.reason;
        item.failed = true;
        ++counts_.failed;
        item.messages = tool_line(known_.at(index), item.reason);
        return item;
    }
    const std::optional<Conversion> conversion = plan_.conversions.at(index);
    if (!conversion) {
        item.line = item.name + ": skipped, not a kol, kos, map or scn file";
        ++counts_.skipped;
        return item;
    }

    // The source as its user knows it, read from where it is kept.
    const std::string& path = known_.at(index);
    RootedSourceFiles sources(dropped_[root_of_.at(index)].root);
    const std::string target = output_path(path, conversion->output_suffix());
    ReportText report;
    KeepingSink sink(item);
    ConvertOptions options;
    options.scramble_mask = scramble_mask_;
    options.file_ops = &files_;
    options.source_files = &sources;
    // The document, taken as soon as it is written: handed over first, and its map drawn after.
    std::optional<MemoryFile> written;
    if (picture != nullptr) {
        options.after_document = [&](Conversion done, const YORLData& model, const std::string&,
                                     std::string&) {
            written = files_.take(target);
            if (written && picture->document)
                picture->document(target.substr(file_name_at(target)), *written);
            hand_over_picture(done.writes_scenario_document(), model, *picture);
            return true;
        };
    }
    const ConversionOutcome outcome = ::convert(*conversion, path, report, sink, options);
    item.report = report.str();
    item.output = report_output(item.report, path, false, true);
    item.line = batch_line(item.name, *conversion, path, outcome);
    item.warning_count = outcome.warnings;
    item.reason = outcome.reason;
    const OutcomeWords words = outcome_words(*conversion, outcome);
    item.warnings_text = words.warnings;
    item.mask_note = words.mask_note;
    // The tool's standard error for the file, as its batch writes it.
    item.messages +=
        outcome_lines(*conversion, path, outcome_for_tool(*conversion, path, outcome, &sources));
    if (words.failed) {
        item.failed = true;
        ++counts_.failed;
        files_.take(target);  // nothing of a failed document is handed over
        return item;
    }
    item.converted = true;
    ++(outcome.warnings > 0 ? counts_.with_warnings : counts_.converted);
    if (!written)
        written = files_.take(target);
    if (written) {
        item.document = std::move(*written);
        item.document_name = target.substr(file_name_at(target));
    }
    return item;
}

std::string WebBatch::summary(std::size_t next) const {
    BatchCounts counts = counts_;
    if (next < plan_.items.size())
        counts.not_reached = plan_.items.size() - next;
    return batch_summary(counts);
}
