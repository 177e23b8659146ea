// The web edition's batch, natively: a dropped folder's lines, documents and reports as the
// golden files hold them, the map-from-scenario choice, a damaged scenario's warnings, a failure's
// reason, skipped files, the pictures handed over row by row, and the documents kept in memory.
#include "web/web_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "cli/tool_conversion.h"
#include "dialog/dialog_batch.h"
#include "support/dialog_kit.h"
#include "support/files.h"
#include "support/golden.h"
#include "web/memory_files.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "writer/output_file.h"

using test_support::example_bytes;
using test_support::ExamplesFolder;
using test_support::read_file;
using test_support::source_dir;
using test_support::TempDir;
using test_support::write_file;

namespace {

// Reads an expected file from the source tree, so a golden file rewritten there is what the next
// run compares with.
std::string golden(const std::string& golden_case, const std::string& file) {
    return read_file(source_dir() + "/tests/golden/" + golden_case + "/" + file);
}

// The report with the folder of the conversion shown as "<dir>", as the golden reports hold it.
std::string with_dir_placeholder(std::string report, const std::string& folder) {
    // Replaces each occurrence, not just the first. The search resumes at the placeholder it has
    // just put in, so folder must not be empty: an empty one would match at the same place for
    // ever. It must also come without a closing slash, since the golden reports hold "<dir>/"
    // followed by the document's name.
    for (std::size_t at = report.find(folder); at != std::string::npos;
         at = report.find(folder, at)) {
        report.replace(at, folder.size(), "<dir>");
    }
    return report;
}

TEST(web_batch, converts_a_dropped_folder_as_the_golden_files_hold_it) {
    struct Case {
        const char* what;
        bool map_from_scenario;
        // For each example, in the order of the folder's names: the line, the golden case and
        // the document's and report's golden files.
        struct Expected {
            const char* line;
            const char* golden_case;
            const char* document;
            const char* report;
        } expected[4];
    };
    // The two cases differ in conquest.kos and invasion.scn alone, whose documents gain the "_M"
    // ending. The two map files have no scenario to take a map from, so the choice leaves their
    // rows the same.
    const Case cases[] = {
        {"each file's own document",
         false,
         {{"examples/conquest.kos: converted", "kolt_conquest", "conquest_YORL_SCN",
           "report_scn.txt"},
          {"examples/continent.map: converted", "varn_continent", "continent_YORL", "report.txt"},
          {"examples/invasion.scn: converted", "varn_invasion", "invasion_YORL_SCN",
           "report_scn.txt"},
          {"examples/island.kol: converted", "kolt_island", "island_YORL", "report.txt"}}},
        {"maps from the scenarios",
         true,
         {{"examples/conquest.kos: converted", "kolt_conquest", "conquest_YORL_SCN_M",
           "report_scn_m.txt"},
          {"examples/continent.map: converted", "varn_continent", "continent_YORL", "report.txt"},
          {"examples/invasion.scn: converted", "varn_invasion", "invasion_YORL_SCN_M",
           "report_scn_m.txt"},
          {"examples/island.kol: converted", "kolt_island", "island_YORL", "report.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExamplesFolder examples;
        WebBatch batch({examples.folder}, c.map_from_scenario);
        // Asserted rather than expected, because the loop below indexes four items.
        ASSERT_EQ(batch.size(), 4u);
        EXPECT_EQ(batch.caption(), "examples");
        for (std::size_t i = 0; i < 4; ++i) {
            const auto& want = c.expected[i];
            SCOPED_TRACE(want.line);
            const WebItem item = batch.convert(i);
            EXPECT_EQ(item.line, want.line);
            EXPECT_TRUE(item.converted);
            EXPECT_FALSE(item.failed);
            EXPECT_EQ(item.document_name, want.document);
            // Compared inside EXPECT_TRUE, so a mismatch reports a false condition instead of
            // printing two whole documents.
            EXPECT_TRUE(item.document.joined() == golden(want.golden_case, want.document));
            EXPECT_EQ(with_dir_placeholder(item.report, examples.folder),
                      golden(want.golden_case, want.report));
            EXPECT_EQ(item.warning_count, 0u);
            EXPECT_TRUE(item.messages.empty()) << item.messages;
        }
        // The five counts are, in order: converted without warnings, converted with warnings
        // repaired, failed, skipped, and not reached.
        EXPECT_EQ(batch.summary(4), batch_summary({4, 0, 0, 0, 0}));
        // Nothing was written beside the sources.
        EXPECT_FALSE(
            std::filesystem::exists(test_support::path_of(examples.folder + "/island_YORL")));
    }
}

// The page's copy of the tool's standard error is the tool's own, byte for byte: a KOLT file
// that is a VARN map names the tool's option, and a file name's control characters are escaped
// as the tool escapes them; for converted, repaired and failed files alike.
TEST(web_batch, mirrors_the_tools_standard_error_byte_for_byte) {
    TempDir dir;
    const std::string island = example_bytes("island.kol");
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"varn.kol", "TMAP" + std::string(60, '\x01')},
        {"varn scenario.kol", "TSCN" + std::string(60, '\x02')},
        {"short.kol", island.substr(0, island.size() / 2)},
#ifndef _WIN32
        // Windows file names hold no control characters.
        {"tab\tname.kol", island.substr(0, island.size() / 2)},
#endif
    };
    std::vector<std::string> paths;
    // The batch is built from the paths in this order, and the loop further down relies on it:
    // item i is compared with the tool's run on paths[i].
    for (const Case& entry : cases) {
        write_file(dir.file(entry.name), entry.bytes);
        paths.push_back(dir.file(entry.name));
    }
#ifdef _WIN32
    const std::string damaged = dir.file("damaged.scn");
#else
    const std::string damaged = dir.file("dam\taged.scn");
#endif
    // The one file here that converts: its messages come from repaired warnings, where those of
    // the others come from a failure.
    test_support::write_damaged_scenario(damaged);
    paths.push_back(damaged);
    WebBatch batch(paths, false);
    ASSERT_EQ(batch.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const WebItem item = batch.convert(i);
        const std::optional<Conversion> conversion = conversion_for_path(paths[i]);
        ASSERT_TRUE(conversion);
        // Both sides get the same full path. The batch was made from plain paths, so its messages
        // name the file by that path too, and the two texts can be compared with nothing replaced.
        const ConversionResult tool = convert_one(*conversion, paths[i], std::nullopt);
        EXPECT_EQ(item.messages, tool.messages);
        // Without this, two empty texts would pass as equal and the comparison above would prove
        // nothing.
        EXPECT_FALSE(item.messages.empty());
    }
}

TEST(web_batch, tells_warnings_failures_and_skipped_files_as_the_dialogs_do) {
    TempDir dir;
    test_support::write_damaged_scenario(dir.file("damaged.scn"));
    // A KOLT map cut short inside its grid.
    const std::string island = example_bytes("island.kol");
    write_file(dir.file("short.kol"), island.substr(0, island.size() / 2));
    write_file(dir.file("notes.txt"), "not a map");
    // The three files stand for three outcomes: converted with repairs, failed, and skipped. A
    // file named outright keeps its place in the batch even when its type is not one that
    // converts, hence a size of 3.
    WebBatch batch({dir.file("damaged.scn"), dir.file("short.kol"), dir.file("notes.txt")}, false);
    ASSERT_EQ(batch.size(), 3u);

    const WebItem damaged = batch.convert(0);
    // More than one, because the texts expected below are spelled in the plural: "warnings
    // repaired" and "consistency warnings".
    ASSERT_GT(damaged.warning_count, 1u);
    EXPECT_EQ(damaged.warnings.size(), damaged.warning_count);
    EXPECT_EQ(damaged.line, "damaged.scn: converted, " + std::to_string(damaged.warning_count) +
                                " warnings repaired");
    EXPECT_EQ(damaged.warnings_text,
              std::to_string(damaged.warning_count) + " consistency warnings");
    for (const std::string& warning : damaged.warnings)
        EXPECT_TRUE(warning.starts_with("Assertion Failed:\n")) << warning;
    EXPECT_TRUE(damaged.converted);
    EXPECT_EQ(damaged.document_name, "damaged_YORL_SCN");
    EXPECT_GT(damaged.document.size(), 0u);
    // The count of warnings closes the messages. What comes before it is left open here; the test
    // above compares the whole text with the tool's.
    EXPECT_TRUE(damaged.messages.ends_with("yorl-convert: " + dir.file("damaged.scn") + ": " +
                                           damaged.warnings_text + "\n"))
        << damaged.messages;

    const WebItem cut = batch.convert(1);
    EXPECT_TRUE(cut.failed);
    EXPECT_FALSE(cut.converted);
    // The line and the messages below are built from this reason, so an empty one would let them
    // match without telling the user anything.
    ASSERT_FALSE(cut.reason.empty());
    EXPECT_EQ(cut.line, "short.kol: " + cut.reason);
    // A failed item hands over neither bytes nor a name, so the half-read map cannot be mistaken
    // for a document.
    EXPECT_EQ(cut.document.size(), 0u);
    EXPECT_TRUE(cut.document_name.empty());
    EXPECT_EQ(cut.messages, "yorl-convert: " + dir.file("short.kol") + ": " + cut.reason + "\n");

    const WebItem notes = batch.convert(2);
    EXPECT_EQ(notes.line, "notes.txt: skipped, not a kol, kos, map or scn file");
    // Skipped is a state of its own, with both flags false: code that treats "not converted" as
    // "failed" would count this file wrongly.
    EXPECT_FALSE(notes.failed);
    EXPECT_FALSE(notes.converted);

    // The damaged scenario is counted once, under repaired warnings, although its converted flag
    // is set; the first count stays 0.
    EXPECT_EQ(batch.summary(3), batch_summary({0, 1, 1, 1, 0}));
}

TEST(web_batch, same_names_in_two_folders_are_two_items_named_as_the_user_knows_them) {
    // Two folders of the front end's, each holding what was dropped under one name: a good map
    // and a damaged one of the same name, and a folder of the same name in each.
    TempDir dir;
    std::filesystem::create_directories(test_support::path_of(dir.file("0/maps")));
    std::filesystem::create_directories(test_support::path_of(dir.file("1/maps")));
    write_file(dir.file("0/continent.map"), example_bytes("continent.map"));
    write_file(dir.file("1/continent.map"), "not a map at all");
    write_file(dir.file("0/maps/island.kol"), example_bytes("island.kol"));
    write_file(dir.file("1/maps/island.kol"), example_bytes("island.kol").substr(0, 100));
    // Each pair is the folder an item is kept in and the name it was dropped under. The file is
    // read from the two joined, while texts use the second part alone: "0" with "maps" reads
    // 0/maps/island.kol and shows maps/island.kol.
    WebBatch batch({{dir.file("0"), "continent.map"},
                    {dir.file("1"), "continent.map"},
                    {dir.file("0"), "maps"},
                    {dir.file("1"), "maps"}},
                   false);
    ASSERT_EQ(batch.size(), 4u);
    // Several dropped items give a count as the caption, where a single folder gives its own name,
    // as "examples" does in the first test.
    EXPECT_EQ(batch.caption(), "4 files");
    struct Expected {
        const char* known;
        bool converted;
    };
    // Good and bad files alternate under equal names, so a result looked up by name instead of by
    // position would show up as a wrong outcome.
    const Expected expected[] = {{"continent.map", true},
                                 {"continent.map", false},
                                 {"maps/island.kol", true},
                                 {"maps/island.kol", false}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].known);
        EXPECT_EQ(batch.known_path(i), expected[i].known);
        EXPECT_EQ(batch.shown_name(i), expected[i].known);
        const WebItem item = batch.convert(i);
        EXPECT_EQ(item.converted, expected[i].converted);
        EXPECT_EQ(item.failed, !expected[i].converted);
        // Nothing names the folder the item is kept in.
        for (const std::string* text : {&item.line, &item.report, &item.messages, &item.output})
            EXPECT_EQ(text->find(dir.path()), std::string::npos) << *text;
        if (item.converted) {
            EXPECT_EQ(item.line, std::string(expected[i].known) + ": converted");
        } else {
            EXPECT_EQ(item.line, std::string(expected[i].known) + ": " + item.reason);
            EXPECT_EQ(item.messages, "yorl-convert: " + std::string(expected[i].known) + ": " +
                                         item.reason + "\n");
        }
    }
    // The VARN report names the document beside the file as its user knows it.
    WebBatch again(std::vector<WebDropped>{{dir.file("0"), "continent.map"}}, false);
    std::string report = golden("varn_continent", "report.txt");
    // Six is the length of "<dir>/", so "<dir>/continent_YORL" becomes "continent_YORL". If the
    // golden report held no placeholder, find would give npos and erase would throw
    // std::out_of_range.
    report.erase(report.find("<dir>/"), 6);
    EXPECT_EQ(again.convert(0).report, report);
}

TEST(web_batch, a_file_the_front_end_failed_is_a_failed_line_with_its_reason) {
    TempDir dir;
    for (const char* folder : {"0", "1"})
        std::filesystem::create_directories(test_support::path_of(dir.file(folder)));
    write_file(dir.file("0/pack.zip"), "not an archive");
    write_file(dir.file("1/island.kol"), example_bytes("island.kol"));
    WebBatch batch(
        std::vector<WebDropped>{{dir.file("0"), "pack.zip"}, {dir.file("1"), "island.kol"}}, false);
    // The file is named by the path it is kept under, and marked before it is converted. The
    // reason then appears word for word in the line and the messages, after the name the user
    // knows, and the item counts as failed, not as skipped.
    batch.fail_file(dir.file("0/pack.zip"), "not a zip archive, or a damaged one");
    // A path that matches no item changes nothing: island.kol, in the same folder, still converts
    // below.
    batch.fail_file(dir.file("1/elsewhere.kol"), "no such item");
    const WebItem pack = batch.convert(0);
    EXPECT_TRUE(pack.failed);
    EXPECT_EQ(pack.line, "pack.zip: not a zip archive, or a damaged one");
    EXPECT_EQ(pack.messages, "yorl-convert: pack.zip: not a zip archive, or a damaged one\n");
    EXPECT_EQ(batch.convert(1).line, "island.kol: converted");
    EXPECT_EQ(batch.summary(2), batch_summary({1, 0, 1, 0, 0}));
}

TEST(web_batch, stopped_batch_counts_the_files_not_reached) {
    ExamplesFolder examples;
    WebBatch batch({examples.folder}, false);
    batch.convert(0);
    // The argument is how many items were reached. With 1 of 4 reached, the other 3 go into the
    // last count.
    EXPECT_EQ(batch.summary(1), batch_summary({1, 0, 0, 0, 3}));
}

// The pixels of a PNG file, as red, green and blue bytes.
std::vector<std::uint8_t> png_pixels(const std::string& bytes, int& width, int& height) {
    // Receives the channel count stored in the file, which is not used: the 3 passed at the end of
    // the call makes the decoder return red, green and blue whatever the file holds.
    int channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 3);
    if (pixels == nullptr)
        return {};
    // Copies the pixels so that the decoder's buffer can be freed here. The cast comes first so
    // that the whole product is computed as std::size_t and not as int.
    std::vector<std::uint8_t> rgb(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
    stbi_image_free(pixels);
    return rgb;
}

TEST(web_batch, hands_over_the_document_then_the_picture_the_tool_writes_row_by_row) {
    ExamplesFolder examples;
    for (const bool map_from_scenario : {false, true}) {
        SCOPED_TRACE(map_from_scenario ? "maps from the scenarios" : "each file's own document");
        WebBatch batch({examples.folder}, map_from_scenario);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            SCOPED_TRACE(batch.shown_name(i));
            // These variables are captured by reference and filled by the sink's callbacks. The
            // bounded conversion further down writes into the same ones, so they are reset before
            // it.
            std::int32_t width = 0, height = 0;
            // Starts as true so that the later check for false also shows that the size callback
            // has set it.
            bool reduced = true;
            std::vector<LegendEntry> legend;
            std::vector<std::uint8_t> rgb;
            std::int32_t next_row = 0;
            std::string handed_name, handed_bytes;
            const WebPictureSink sink{
                [&](const std::string& name, const MemoryFile& bytes) {
                    // A width of 0 serves as the sign that the size callback has not run yet.
                    EXPECT_EQ(width, 0) << "the document comes before its picture";
                    handed_name = name;
                    handed_bytes = bytes.joined();
                },
                [&](std::int32_t w, std::int32_t h, const std::vector<LegendEntry>& l, bool r) {
                    width = w;
                    height = h;
                    legend = l;
                    reduced = r;
                },
                [&](std::int32_t y, const std::uint8_t* rgba) {
                    // Rows must come in order from 0 without a gap or a repeat; the check of
                    // next_row against height after the conversion shows that none is left out at
                    // the end.
                    EXPECT_EQ(y, next_row++);
                    for (std::int32_t x = 0; x < width; ++x) {
                        // Keeps three of each pixel's four bytes, to match what png_pixels
                        // returns. For x = 2, bytes 8 to 10 are copied and byte 11, the alpha,
                        // must be 255.
                        rgb.insert(rgb.end(), rgba + 4 * x, rgba + 4 * x + 3);
                        EXPECT_EQ(rgba[4 * x + 3], 255);
                    }
                }};
            const WebItem item = batch.convert(i, &sink);
            ASSERT_TRUE(item.converted);
            EXPECT_EQ(handed_name, item.document_name);
            EXPECT_TRUE(handed_bytes == item.document.joined());
            EXPECT_EQ(next_row, height);
            EXPECT_GE(legend.size(), 5u);  // the terrain letters, then the marks

            // The tool's picture of the same conversion, beside its document.
            const std::string source = examples.dir.file(batch.shown_name(i));
            std::optional<Conversion> conversion = conversion_for_path(source);
            ASSERT_TRUE(conversion);
            // The conversion chosen from the path is the scenario's own document. The batch's map
            // choice has to be repeated here by hand, or the tool would draw and name a different
            // document.
            if (map_from_scenario && conversion->document == Document::scenario)
                conversion->document = Document::map_from_scenario;
            // The tool writes its picture to disk beside the source, named after the document with
            // ".png" added, which is where it is read from below.
            const ConversionResult tool =
                convert_one(*conversion, source, std::nullopt, false, PictureRequest{true, 0});
            ASSERT_FALSE(tool.failed) << tool.messages;
            int png_width = 0, png_height = 0;
            const std::vector<std::uint8_t> expected =
                png_pixels(read_file(examples.folder + "/" + item.document_name + ".png"),
                           png_width, png_height);
            EXPECT_EQ(width, png_width);
            EXPECT_EQ(height, png_height);
            EXPECT_TRUE(rgb == expected);
            EXPECT_FALSE(reduced);

            // Once more within the bounds it is shown in: sampled down, the document the same.
            WebPictureSink bounded = sink;
            bounded.most_width = 100;
            bounded.most_height = 60;
            // Width must be 0 again for the document callback's check, and next_row 0 for the row
            // check. The reduced flag needs no reset: it was just seen to be false, so finding it
            // true shows that this run set it.
            width = height = next_row = 0;
            rgb.clear();
            const WebItem again = batch.convert_again(i, &bounded);
            EXPECT_TRUE(reduced);
            EXPECT_GT(width, 0);
            EXPECT_LE(width, 100);
            EXPECT_LE(height, 60);
            // 90 and 54 are nine tenths of the bounds 100 and 60. One side close to its bound is
            // enough, so a wide or tall map may fall short on the other, but a picture shrunk far
            // more than needed fails.
            EXPECT_TRUE(width >= 90 || height >= 54) << width << " x " << height;
            EXPECT_EQ(next_row, height);
            EXPECT_TRUE(again.document.joined() == item.document.joined());
        }
        // Converting again leaves the summary as it was.
        EXPECT_EQ(batch.summary(batch.size()), batch_summary({4, 0, 0, 0, 0}));
    }
}

TEST(web_batch, running_out_of_memory_fails_that_file_and_the_batch_goes_on) {
    ExamplesFolder examples;
    WebBatch batch({examples.folder}, false);
    // The picture of the first map cannot be had: its allocation fails once the document is
    // written, so the line names the document as every failed output does.
    const WebPictureSink failing{nullptr,
                                 [](std::int32_t, std::int32_t, const std::vector<LegendEntry>&,
                                    bool) { throw std::bad_alloc(); },
                                 nullptr};
    // The sink's null document callback is passed over, and its null row callback is not reached,
    // because the size callback throws before any row is handed over.
    const WebItem first = batch.convert(0, &failing);
    EXPECT_TRUE(first.failed);
    EXPECT_EQ(first.reason, "out of memory");
    // Three parts, as the failure came while making an output. A source that cannot be read, like
    // short.kol above, gives two: the file and the reason.
    EXPECT_EQ(first.line, "examples/conquest.kos: conquest_YORL_SCN: out of memory");
    const WebItem second = batch.convert(1);
    EXPECT_EQ(second.line, "examples/continent.map: converted");
    EXPECT_TRUE(second.document.joined() == golden("varn_continent", "continent_YORL"));
    // One converted, one failed and two not reached: the exception ended the first item alone.
    EXPECT_EQ(batch.summary(2), batch_summary({1, 0, 1, 0, 2}));
}

TEST(web_batch, memory_files_replace_a_document_whole_and_leave_no_temporary) {
    MemoryFileOps files;
    // Writes through the same path as real output, with the in-memory operations put in place of
    // the disk's.
    const auto write = [&](const std::string& text) {
        return write_output_file(
            "/out/doc_YORL", [&](TextOut& out) { out.put_bytes(text); }, files);
    };
    ASSERT_TRUE(write("first\n"));
    ASSERT_TRUE(write("second\n"));
    // One file after two writes to the same name: the second replaced the first, and no temporary
    // file stayed behind.
    EXPECT_EQ(files.count(), 1u);
    // Taking a file removes it from the store, so a second take of the same name finds nothing and
    // the count falls to 0.
    const std::optional<MemoryFile> taken = files.take("/out/doc_YORL");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->joined(), "second\n");
    EXPECT_FALSE(files.take("/out/doc_YORL").has_value());
    EXPECT_EQ(files.count(), 0u);
}

}  // namespace
