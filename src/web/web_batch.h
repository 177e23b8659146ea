// A batch of dropped files and folders as the web edition converts it: the dialogs' plan, lines
// and summary, one file per call (so that the page can show progress and stop between files),
// the documents kept in memory, and each map's picture handed over row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "dialog/dialog_batch.h"
#include "model/conversion.h"
#include "picture/picture.h"
#include "web/memory_files.h"

/// What one item of a web batch left for the page.
struct WebItem {
    /// The item's line as the dialogs show it ("NAME: converted", "NAME: REASON", ...).
    std::string line;
    /// The name shown: the path less the folder common to everything dropped.
    std::string name;
    /// Whether the item was a file that was converted (with warnings repaired or not).
    bool converted = false;
    /// Whether the item failed (a folder that could not be listed counts).
    bool failed = false;
    /// The report text, byte for byte; empty for an item that was not converted.
    std::string report;
    /// The standard output of the command-line tool for the same file: the report with this
    /// system's line breaks.
    std::string output;
    /// The consistency warnings, each as the tool prints it.
    std::vector<std::string> warnings;
    /// The text of a scenario's load error, when there was one.
    std::string load_error;
    /// How many consistency warnings the reader raised.
    std::size_t warning_count = 0;
    /// "N consistency warnings" when there were any.
    std::string warnings_text;
    /// "scramble mask 0xNN, found from the check values" when the mask was found.
    std::string mask_note;
    /// After a failure, why.
    std::string reason;
    /// The document's file name (as the tool names it) and its bytes; empty when none was written
    /// (the bytes also when the sink's document call was handed them).
    std::string document_name;
    MemoryFile document;
    /// The standard error of the command-line tool for the same file (its messages, less the
    /// warnings themselves when quiet).
    std::string messages;
};

/// Receives a converted file's document as soon as it is written, before its map's picture is
/// drawn; then the picture: begin with its size, legend and whether it was sampled down to the
/// bounds, then its rows in order, each width pixels of four bytes (red, green, blue, 255).
struct WebPictureSink {
    std::function<void(const std::string& name, const MemoryFile& bytes)> document;
    std::function<void(std::int32_t width, std::int32_t height,
                       const std::vector<LegendEntry>& legend, bool reduced)>
        begin;
    std::function<void(std::int32_t y, const std::uint8_t* rgba)> row;
    /// The most pixels the picture is drawn with across and down (0: no bound); a larger
    /// picture (as the tool draws it) is sampled down within them, as it is shown.
    std::int32_t most_width = 0;
    std::int32_t most_height = 0;
};

/// A file or folder as it was dropped or chosen: the path its user knows it by ("island.kol",
/// "campaign"), and the folder the front end keeps it in (empty: the path is where it is). Two
/// items of one name kept in two folders are two items.
struct WebDropped {
    std::string root;
    std::string path;
};

class WebBatch {
  public:
    /// The dropped items, as the command-line tool's arguments (folders with their
    /// subfolders); map_from_scenario converts every scenario file into the map document of its
    /// map. Lines, reports and messages name each file by its path below its item's root.
    WebBatch(std::vector<WebDropped> dropped, bool map_from_scenario,
             std::optional<std::uint8_t> scramble_mask = std::nullopt);
    /// The dropped paths, each where it is.
    WebBatch(const std::vector<std::string>& dropped, bool map_from_scenario,
             std::optional<std::uint8_t> scramble_mask = std::nullopt);

    /// How many items the batch has (files, and folders that give none).
    std::size_t size() const { return plan_.items.size(); }
    /// The caption that names the batch: the folder's or file's name, or "N files".
    const std::string& caption() const { return caption_; }
    /// The name of the item at index as its line shows it.
    std::string shown_name(std::size_t index) const;
    /// The path of the item at index as its user knows it (below its root).
    const std::string& known_path(std::size_t index) const { return known_.at(index); }

    /// Fails the file kept at kept_path (its root, a separator, its known path) with reason
    /// instead of converting it: what the front end found wrong before the batch (an archive
    /// it could not open).
    void fail_file(const std::string& kept_path, std::string reason) {
        failures_[kept_path] = std::move(reason);
    }

    /// Converts item index (items in order, each once); the picture of a converted map goes to
    /// picture when given. Running out of memory fails this file with the reason "out of
    /// memory"; the batch can go on.
    WebItem convert(std::size_t index, const WebPictureSink* picture = nullptr);
    /// Converts item index once more (for its picture at another size), leaving the summary's
    /// counts as they were.
    WebItem convert_again(std::size_t index, const WebPictureSink* picture);

    /// The summary line, with the items not reached when the batch was stopped before index
    /// next (size() when it ran to its end).
    std::string summary(std::size_t next) const;

  private:
    WebItem convert_item(std::size_t index, const WebPictureSink* picture);

    std::vector<WebDropped> dropped_;
    BatchPlan plan_;
    // For each item, its path below its root and the root's index in dropped_.
    std::vector<std::string> known_;
    std::vector<std::size_t> root_of_;
    // Why files fail without being converted, by the paths where they are kept.
    std::map<std::string, std::string> failures_;
    std::string folder_;
    std::string caption_;
    std::optional<std::uint8_t> scramble_mask_;
    BatchCounts counts_;
    MemoryFileOps files_;
};
