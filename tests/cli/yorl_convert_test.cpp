// yorl-convert driven as a user would: documents, standard output and error, exit statuses.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/tool_output.h"
#include "commands/convert.h"
#include "support/files.h"
#include "support/kolt_builder.h"
#include "support/recording_sink.h"
#include "support/run_program.h"
#include "support/varn_builder.h"
#include "support/windows_files.h"
#include "writer/output_file.h"

namespace fs = std::filesystem;
using test_support::file_exists;
using test_support::joined;
using test_support::path_of;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

namespace {

using RunResult = test_support::ProgramRun;

// Standard output's line break, and a text with its line breaks written so.
const std::string nl(kOutputLineBreak);
std::string lines(std::string_view text) {
    return with_line_breaks(text, kOutputLineBreak);
}

// A report as standard output shows it when several files convert: the first one printed under
// its source's name, every later one after an empty line.
std::string named(const std::string& path, const std::string& report, bool first = false) {
    return (first ? "" : nl) + "==> " + path + " <==" + nl + report + nl;
}

// Runs yorl-convert with the arguments.
RunResult run_tool(const std::vector<std::string>& args) {
    return test_support::run_program(YORL_CONVERT_PATH, args);
}

std::string example(const char* name) {
    return std::string(YORL_SOURCE_DIR) + "/examples/" + name;
}

// Copies an example into a directory and returns its path there.
std::string put_example(const TempDir& dir, const char* name, const char* as = nullptr) {
    const std::string target = dir.file(as != nullptr ? as : name);
    fs::copy_file(example(name), target);
    return target;
}

// The same conversion made in-process through the dialog's calls: the report with standard
// output's line breaks, and the messages as the dialog would show them followed by the line that
// counts the warnings and the reason line of a failure.
struct Expected {
    std::string report;
    std::string messages;
    bool converted = false;
    bool repaired = false;  // converted, with consistency warnings
};

// The last line on standard error of a run over several files: what became of them.
std::string summary_line(std::size_t files, std::size_t converted, std::size_t failed,
                         std::size_t skipped, std::size_t repaired = 0) {
    std::string line = "yorl-convert: " + std::to_string(files) +
                       " files: " + std::to_string(converted) + " converted";
    if (repaired > 0)
        line += " (" + std::to_string(repaired) + " with consistency warnings repaired)";
    return line + ", " + std::to_string(failed) + " failed, " + std::to_string(skipped) +
           " skipped\n";
}

// The summary line of the expected results of every file of a run.
std::string summary_line(const std::vector<Expected>& files) {
    std::size_t converted = 0;
    std::size_t repaired = 0;
    for (const Expected& e : files) {
        converted += e.converted ? 1 : 0;
        repaired += e.repaired ? 1 : 0;
    }
    return summary_line(files.size(), converted, files.size() - converted, 0, repaired);
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
}

// Converts the copy in dir; the texts name the paths as if the file lay in shown_dir.
Expected convert_in_process(const std::string& command, const TempDir& dir, const std::string& name,
                            const TempDir& shown_dir) {
    ReportText report;
    test_support::RecordingSink sink;
    const std::optional<Conversion> conversion = conversion_named(command);
    if (!conversion)
        ADD_FAILURE() << command;
    ConversionOutcome outcome;
    if (conversion)
        outcome = convert(*conversion, dir.file(name), report, sink);
    const ConversionStatus status = outcome.status;
    const std::string& reason = outcome.reason;
    Expected e{lines(report.str()), {}};
    std::size_t warnings = 0;
    for (const auto& m : sink.messages) {
        e.messages += (m.is_warning ? assertion_text(m.check, m.file, m.line) : m.text) + "\n";
        warnings += m.is_warning ? 1 : 0;
    }
    if (warnings > 0) {
        e.messages += "yorl-convert: " + dir.file(name) + ": " + std::to_string(warnings) +
                      " consistency warnings\n";
    }
    if (status != ConversionStatus::converted) {
        const std::string shown = status == ConversionStatus::output_failed
                                      ? output_path(dir.file(name), conversion->output_suffix())
                                      : dir.file(name);
        e.messages += "yorl-convert: " + shown + ": " + reason + "\n";
    }
    e.converted = status == ConversionStatus::converted;
    e.repaired = e.converted && warnings > 0;
    replace_all(e.report, dir.path(), shown_dir.path());
    replace_all(e.messages, dir.path(), shown_dir.path());
    return e;
}

// A VARN scenario whose stored unit counts and one city contradict the rest: it loads with
// warnings.
std::string scenario_with_warnings() {
    test_support::VarnScenarioDesc s;
    s.map.add_city(test_support::varn_city(test_support::varn_loc(1, 1), "Port", 10, 3, 0));
    s.map.cities.push_back(test_support::varn_city(test_support::varn_loc(4, 4), "Sunken"));
    s.map.set_icon(4, 4, test_support::kVarnWater);
    s.units.push_back(test_support::varn_unit(test_support::varn_loc(2, 2), 0xFFFF, "Guard"));
    test_support::VarnCounts counts{};
    counts[0][1] = 5;
    counts[0][14] = 5;
    s.unit_cnt = counts;
    return test_support::varn_scenario_file(s);
}

// A path below root given with "/" between its folders, joined as the system joins them.
std::string below(const std::string& root, const std::string& relative) {
    std::string path = root;
    for (std::size_t from = 0; from <= relative.size();) {
        std::size_t to = relative.find('/', from);
        if (to == std::string::npos)
            to = relative.size();
        path = joined(path, relative.substr(from, to - from));
        from = to + 1;
    }
    return path;
}

// The files below a folder, each with "/" between its folders, sorted; none for a folder that
// is not there.
std::vector<std::string> files_below(const std::string& root) {
    std::vector<std::string> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(path_of(root), error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_directory())
            found.push_back(test_support::utf8_of(
                it->path().lexically_relative(path_of(root)).generic_u8string()));
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A collection of maps and scenarios in folders: what a folder argument holds, the documents
// the tool writes from it with --picture (and where, below the folder), and the files it holds
// besides.
struct Collection {
    std::vector<std::string> sources;
    std::vector<std::string> documents;
};
Collection put_collection(const std::string& root) {
    const struct {
        const char* example;
        const char* source;
        std::vector<std::string> documents;
    } files[] = {
        {"island.kol", "island.kol", {"island_YORL", "island_YORL.png"}},
        {"continent.map", "sub/continent.map", {"sub/continent_YORL", "sub/continent_YORL.png"}},
        {"conquest.kos",
         "sub/deeper/conquest.kos",
         {"sub/deeper/conquest_YORL_SCN", "sub/deeper/conquest_YORL_SCN.png"}},
        {"invasion.scn",
         "sub/deeper/invasion.scn",
         {"sub/deeper/invasion_YORL_SCN", "sub/deeper/invasion_YORL_SCN.png"}},
    };
    Collection collection;
    for (const auto& f : files) {
        fs::create_directories(path_of(below(root, f.source)).parent_path());
        fs::copy_file(example(f.example), path_of(below(root, f.source)));
        collection.sources.push_back(f.source);
        collection.documents.insert(collection.documents.end(), f.documents.begin(),
                                    f.documents.end());
    }
    write_file(below(root, "sub/notes.txt"), "not a map");
    collection.sources.push_back("sub/notes.txt");
    std::sort(collection.sources.begin(), collection.sources.end());
    std::sort(collection.documents.begin(), collection.documents.end());
    return collection;
}

}  // namespace

TEST(yorl_convert, each_command_writes_what_the_dialog_command_writes) {
    const struct {
        const char* file;
        const char* command;
        const char* output;
    } cases[] = {
        {"island.kol", "kolt-map", "island_YORL"},
        {"conquest.kos", "kolt-scenario", "conquest_YORL_SCN"},
        {"conquest.kos", "kolt-map-from-scenario", "conquest_YORL_SCN_M"},
        {"continent.map", "varn-map", "continent_YORL"},
        {"invasion.scn", "varn-scenario", "invasion_YORL_SCN"},
        {"invasion.scn", "varn-map-from-scenario", "invasion_YORL_SCN_M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TempDir tool_dir, own_dir;
        const std::string source = put_example(tool_dir, c.file);
        put_example(own_dir, c.file);
        const RunResult run = run_tool({"--command", c.command, source});
        const Expected expected = convert_in_process(c.command, own_dir, c.file, tool_dir);
        ASSERT_TRUE(fs::exists(tool_dir.file(c.output)));
        EXPECT_EQ(read_file(tool_dir.file(c.output)), read_file(own_dir.file(c.output)));
        EXPECT_EQ(run.out, expected.report + nl);
        EXPECT_EQ(run.err, expected.messages);
        EXPECT_EQ(run.status, 0);
    }
}

TEST(yorl_convert, extension_chooses_the_command) {
    TempDir dir;
    const std::string kol = put_example(dir, "island.kol", "ISLAND.KOL");
    const std::string scn = put_example(dir, "invasion.scn");
    const RunResult run = run_tool({kol, scn});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(fs::exists(dir.file("ISLAND_YORL")));
    EXPECT_TRUE(fs::exists(dir.file("invasion_YORL_SCN")));
    // Two reports, each under its source's name, with the system's line breaks whatever the
    // format's own (a KOLT report's lines end in CR LF).
    EXPECT_EQ(run.out.rfind("==> " + kol + " <==" + nl + "** Map File **" + nl, 0), 0u) << run.out;
    EXPECT_NE(run.out.find(nl + nl + "==> " + scn + " <==" + nl + "File Converted" + nl + nl +
                           dir.file("invasion_YORL_SCN") + nl),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.ends_with(dir.file("invasion_YORL_SCN") + nl), true);
    EXPECT_EQ(run.out.find('\r') != std::string::npos, nl == "\r\n");
}

TEST(yorl_convert, warnings_go_to_standard_error_in_order) {
    TempDir dir, own;
    write_file(dir.file("warn.scn"), scenario_with_warnings());
    write_file(own.file("warn.scn"), scenario_with_warnings());
    const RunResult run = run_tool({dir.file("warn.scn")});
    const Expected expected = convert_in_process("varn-scenario", own, "warn.scn", dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, expected.messages);
    EXPECT_NE(run.err.find("Assertion Failed:\nicon_type[map_i[LOC2MAP(city_d[m].loc)]] == CITY\n"
                           "File VARNMapStuff, line 1687\n"),
              std::string::npos);
    EXPECT_NE(run.err.find("Assertion Failed:\nunit_cnt[p][t] == tunit_cnt[p][t]\n"
                           "File VARNMapStuff, line 1698\n"),
              std::string::npos);
    EXPECT_EQ(run.out, lines("File Converted\n\n" + dir.file("warn_YORL_SCN") + "\n"));
}

TEST(yorl_convert, a_line_names_the_file_the_warnings_belong_to_and_stands_for_them_when_quiet) {
    TempDir dir;
    write_file(dir.file("warn.scn"), scenario_with_warnings());
    write_file(dir.file("other.scn"), scenario_with_warnings());
    // The document of other.scn cannot be written: its conversion fails after the warnings.
    fs::create_directory(dir.file("other_YORL_SCN"));
    test_support::RecordingSink sink;
    {
        TempDir alone;
        write_file(alone.file("warn.scn"), scenario_with_warnings());
        ReportText report;
        convert({SourceFormat::varn, Document::scenario}, alone.file("warn.scn"), report, sink);
    }
    const std::size_t count = sink.checks().size();
    ASSERT_GE(count, 2u);
    const auto count_line = [&](const char* name) {
        return "yorl-convert: " + dir.file(name) + ": " + std::to_string(count) +
               " consistency warnings\n";
    };
    const std::string reason = "yorl-convert: " + dir.file("other_YORL_SCN") + ": is a folder\n";

    // Every warning, then the line that names their file, then the failure's reason.
    RunResult run = run_tool({"--jobs", "2", dir.file("warn.scn"), dir.file("other.scn")});
    EXPECT_EQ(run.status, 1);
    const std::size_t first = run.err.find(count_line("warn.scn"));
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_TRUE(run.err.starts_with("Assertion Failed:\n"));
    EXPECT_TRUE(run.err.ends_with(count_line("other.scn") + reason + summary_line(2, 1, 1, 0, 1)))
        << run.err;
    EXPECT_EQ(run.err.substr(first + count_line("warn.scn").size()).rfind("Assertion Failed:\n", 0),
              0u);

    // Quiet: the converted file says nothing; the failed one gives its count line in place of
    // its warnings.
    run = run_tool({"--quiet", dir.file("warn.scn"), dir.file("other.scn")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, count_line("other.scn") + reason);
    EXPECT_EQ(run.out, named(dir.file("other.scn"), lines("Conversion Failed\n\n"), true));

    // A file that converts prints nothing when quiet, warnings or not.
    run = run_tool({"--quiet", dir.file("warn.scn")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
}

TEST(yorl_convert, load_error_text_goes_to_standard_error_and_exit_is_1) {
    TempDir dir;
    write_file(dir.file("bad.scn"), "TSCN not really");
    const RunResult run = run_tool({dir.file("bad.scn")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, lines("Conversion Failed\n\n\n"));
    EXPECT_EQ(run.err, "Error loading Scn file\n" + dir.file("bad.scn") +
                           "\nFile data is bad.\nyorl-convert: " + dir.file("bad.scn") +
                           ": the header or the chunk table cannot be read\n");
    EXPECT_FALSE(fs::exists(dir.file("bad_YORL_SCN")));
}

TEST(yorl_convert, parallel_jobs_keep_argument_order) {
    TempDir dir, own;
    std::vector<std::string> args{"--jobs", "2"};
    std::string expected_out, expected_err;
    std::vector<Expected> results;
    const char* samples[] = {"island.kol", "invasion.scn", "conquest.kos", "continent.map"};
    for (int i = 0; i < 12; ++i) {
        const char* sample = samples[i % 4];
        const std::string ext = fs::path(sample).extension().string();
        std::string name = "f";
        name += std::to_string(i);
        name += ext;
        std::string bytes = read_file(example(sample));
        if (i % 3 == 1)
            bytes.resize(bytes.size() / 2);  // a damaged file
        write_file(dir.file(name), bytes);
        write_file(own.file(name), bytes);
        args.push_back(dir.file(name));
        const std::string command = ext == ".kol"   ? "kolt-map"
                                    : ext == ".kos" ? "kolt-scenario"
                                    : ext == ".map" ? "varn-map"
                                                    : "varn-scenario";
        const Expected e = convert_in_process(command, own, name, dir);
        expected_out += named(dir.file(name), e.report, i == 0);
        expected_err += e.messages;
        results.push_back(e);
    }
    const RunResult run = run_tool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, expected_out);
    EXPECT_EQ(run.err, expected_err + summary_line(results));
}

TEST(yorl_convert, with_jobs_the_last_file_of_a_shared_output_name_wins_as_with_one_job) {
    // world.kol and world.map both write world_YORL: with two jobs as with one, the document
    // left is that of the last of them in argument order. The first is a large map that takes
    // far longer than the small one after it, so without the wait the wrong document would win.
    TempDir dir, own;
    test_support::KoltMapFields large;
    large.set_size(1500, 1500, 'N');
    write_file(dir.file("world.kol"), test_support::kolt_map_bytes(large));
    put_example(dir, "continent.map", "world.map");
    put_example(own, "continent.map", "world.map");
    convert_in_process("varn-map", own, "world.map", dir);
    const std::string expected = read_file(own.file("world_YORL"));
    const std::vector<std::string> args{"--jobs", "2", dir.file("world.kol"),
                                        dir.file("world.map")};
    const RunResult run = run_tool(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(dir.file("world_YORL")), expected);
}

TEST(yorl_convert, directory_argument_converts_its_files_sorted_by_name) {
    TempDir dir;
    const std::string folder = dir.file("maps");
    fs::create_directories(folder + "/deeper");
    fs::copy_file(example("island.kol"), folder + "/b.kol");
    fs::copy_file(example("continent.map"), folder + "/a.map");
    fs::copy_file(example("island.kol"), folder + "/deeper/c.kol");
    write_file(folder + "/readme.txt", "not a map");

    RunResult run = run_tool({"--quiet", folder});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");  // quiet: only failures are printed
    EXPECT_TRUE(fs::exists(folder + "/a_YORL"));
    EXPECT_TRUE(fs::exists(folder + "/b_YORL"));
    EXPECT_FALSE(fs::exists(folder + "/deeper/c_YORL"));

    run = run_tool({"--recursive", folder});
    EXPECT_EQ(run.status, 0);
    // The files found are named as the system joins a folder and a name.
    const std::size_t a = run.out.find(joined(folder, "a_YORL"));
    const std::size_t b = run.out.find("** Map File **");
    EXPECT_NE(a, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_TRUE(fs::exists(folder + "/deeper/c_YORL"));
}

TEST(yorl_convert, quiet_still_prints_failures) {
    TempDir dir;
    put_example(dir, "island.kol");
    write_file(dir.file("broken.kol"), std::string("\0\0", 2));
    const RunResult run = run_tool({"-q", dir.file("island.kol"), dir.file("broken.kol")});
    EXPECT_EQ(run.status, 1);
    // The only report printed is the first, under its source's name.
    EXPECT_EQ(run.out, named(dir.file("broken.kol"), "File Error", true));
}

TEST(yorl_convert, scramble_mask_is_found_from_the_check_values_unless_given) {
    test_support::VarnMapDesc map;
    map.add_city(test_support::varn_city(test_support::varn_loc(2, 2), "Other"));
    test_support::VarnPacking packing;
    packing.packed = true;
    packing.mask = 0x11;
    TempDir dir;
    const std::string source = dir.file("other.map");
    write_file(source, test_support::varn_map_file(map, packing));
    const std::string converted = lines("File Converted\n\n" + dir.file("other_YORL") + "\n");

    RunResult run = run_tool({source});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, converted);
    EXPECT_EQ(run.err,
              "yorl-convert: " + source + ": scramble mask 0x11, found from the check values\n");
    const std::string found = read_file(dir.file("other_YORL"));

    // The mask given is the mask used, and nothing is said about it.
    for (const char* given : {"0x11", "17"}) {
        fs::remove(dir.file("other_YORL"));
        run = run_tool({"--scramble-mask", given, source});
        EXPECT_EQ(run.status, 0) << given;
        EXPECT_EQ(run.out, converted) << given;
        EXPECT_EQ(run.err, "") << given;
        EXPECT_EQ(read_file(dir.file("other_YORL")), found) << given;
    }
    // A mask given turns the search off: the file does not read with the build's.
    fs::remove(dir.file("other_YORL"));
    run = run_tool({"--scramble-mask", std::to_string(YORL_VARN_SCRAMBLE_MASK), source});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, lines("Conversion Failed\n\n\n"));
    EXPECT_EQ(run.err.find("found from the check values"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("other_YORL")));

    // A file whose "MAPD" agrees with 0x11 and whose "CITY" agrees with another mask is a damaged
    // file of 0x11: it fails as it does with 0x11 given, and says the mask was found.
    test_support::VarnContainer mixed = test_support::varn_map_container(map, packing);
    mixed.chunk("CITY") =
        test_support::varn_packed_chunk("CITY", test_support::varn_city_data(map), 0x22);
    write_file(source, mixed.bytes());
    const RunResult given = run_tool({"--scramble-mask", "0x11", source});
    EXPECT_EQ(given.status, 1);
    EXPECT_NE(given.err, "");
    run = run_tool({source});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, given.out);
    EXPECT_EQ(run.err, "yorl-convert: " + source +
                           ": scramble mask 0x11, found from the check values\n" + given.err);
    EXPECT_FALSE(fs::exists(dir.file("other_YORL")));

    // A file whose first packed chunk agrees with no mask says so.
    test_support::VarnContainer damaged = test_support::varn_map_container(map, packing);
    damaged.chunk("MAPD").data.back() ^= 0x40;
    write_file(source, damaged.bytes());
    run = run_tool({source});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, lines("Conversion Failed\n\n\n"));
    EXPECT_EQ(run.err,
              "yorl-convert: " + source + ": no scramble mask makes the check values agree\n");
    EXPECT_FALSE(fs::exists(dir.file("other_YORL")));
}

TEST(yorl_convert, usage_errors_exit_with_2_and_convert_nothing) {
    TempDir dir;
    put_example(dir, "island.kol");
    write_file(dir.file("notes.txt"), "x");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--frobnicate", dir.file("island.kol")},
        {"--command", "kolt", dir.file("island.kol")},
        {"--scramble-mask", "0x80", dir.file("island.kol")},
        {"--scramble-mask", "many", dir.file("island.kol")},
        {"--scramble-mask", "", dir.file("island.kol")},
        {"--jobs", "0", dir.file("island.kol")},
        // A file of no known extension with nothing else to convert.
        {dir.file("notes.txt")},
        {dir.file("missing.txt"), dir.file("notes.txt")},
    };
    for (const auto& args : cases) {
        const RunResult run = run_tool(args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
        EXPECT_FALSE(run.err.empty()) << testing::PrintToString(args);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(dir.file("island_YORL"))) << testing::PrintToString(args);
    }
}

TEST(yorl_convert, a_file_of_another_extension_is_skipped_while_the_others_convert) {
    // "yorl-convert *" in a folder of maps, notes and documents converted earlier.
    TempDir dir;
    const std::string island = put_example(dir, "island.kol");
    const std::string notes = dir.file("notes.txt");
    write_file(notes, "x");
    const std::string skipped = ": skipped: not a kol, kos, map or scn file\n";
    RunResult run = run_tool({island, notes});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "yorl-convert: " + notes + skipped + summary_line(2, 1, 0, 1));
    EXPECT_TRUE(file_exists(dir.file("island_YORL")));
    const std::string document = read_file(dir.file("island_YORL"));
    // The earlier document is one more such file; quiet still names what was skipped.
    run = run_tool({"--quiet", "--jobs=2", dir.file("island_YORL"), island, notes});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "yorl-convert: " + dir.file("island_YORL") + skipped +
                           "yorl-convert: " + notes + skipped);
    EXPECT_EQ(read_file(dir.file("island_YORL")), document);
    // Alone, it is a mistake on the command line.
    run = run_tool({notes});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "yorl-convert: " + notes +
                           ": unknown extension; use kol, kos, map or scn, or give --command\n");
}

TEST(yorl_convert, with_a_command_a_folder_gives_the_files_that_command_reads) {
    TempDir dir;
    fs::create_directory(dir.file("maps"));
    for (const char* name : {"island.kol", "continent.map", "invasion.scn"})
        put_example(dir, name, (std::string("maps/") + name).c_str());
    write_file(dir.file("maps/notes.txt"), "x");
    const std::string maps = dir.file("maps");
    const auto in_maps = [&](const char* name) { return joined(maps, name); };
    RunResult run = run_tool({"--command", "varn-map-from-scenario", maps});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "yorl-convert: " + in_maps("continent.map") + ": skipped: not a scn file\n" +
                           "yorl-convert: " + in_maps("island.kol") +
                           ": skipped: not a scn file\n" + summary_line(3, 1, 0, 2));
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(path_of(maps)))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries,
              (std::vector<std::string>{"continent.map", "invasion.scn", "invasion_YORL_SCN_M",
                                        "island.kol", "notes.txt"}));
    // A folder without a file the command reads converts nothing, and the run has failed.
    fs::remove(in_maps("invasion.scn"));
    run = run_tool({"--quiet", "--command", "varn-scenario", maps});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "yorl-convert: " + in_maps("continent.map") + ": skipped: not a scn file\n" +
                           "yorl-convert: " + in_maps("island.kol") +
                           ": skipped: not a scn file\n");
}

TEST(yorl_convert, a_bad_scramble_mask_is_named_in_the_usage_error) {
    TempDir dir;
    put_example(dir, "island.kol");
    const struct {
        const char* value;
        const char* err;
    } cases[] = {
        {"", "yorl-convert: --scramble-mask needs a value\n"},
        {"0x80",
         "yorl-convert: --scramble-mask 0x80: give a number from 0 to 127 (decimal or 0x-hex)\n"},
    };
    for (const auto& c : cases) {
        const RunResult run = run_tool({"--scramble-mask", c.value, dir.file("island.kol")});
        EXPECT_EQ(run.status, 2) << c.value;
        EXPECT_EQ(run.err, c.err) << c.value;
    }
}

TEST(yorl_convert, every_usage_error_is_one_line_that_names_the_tool) {
    TempDir dir;
    const std::string island = put_example(dir, "island.kol");
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--frobnicate"}, "yorl-convert: unknown option --frobnicate\n"},
        {{"--frobnicate", island}, "yorl-convert: unknown option --frobnicate\n"},
        {{"-x", island}, "yorl-convert: unknown option -x\n"},
        {{}, "yorl-convert: FILE is required: give the files or folders to convert\n"},
        // The picture's size: a plain decimal number, and only with a picture.
        {{"--picture", "--picture-size", " 5", island},
         "yorl-convert: --picture-size  5: give a whole number from 1 to 4096\n"},
        {{"--picture", "--picture-size", "0x10", island},
         "yorl-convert: --picture-size 0x10: give a whole number from 1 to 4096\n"},
        {{"--picture", "--picture-size", "+5", island},
         "yorl-convert: --picture-size +5: give a whole number from 1 to 4096\n"},
        {{"--picture", "--picture-size", "-5", island},
         "yorl-convert: --picture-size -5: give a whole number from 1 to 4096\n"},
        {{"--picture", "--picture-size", "0", island},
         "yorl-convert: --picture-size 0: give a whole number from 1 to 4096\n"},
        {{"--picture", "--picture-size", "4097", island},
         "yorl-convert: --picture-size 4097: give a whole number from 1 to 4096\n"},
        {{"--picture", "--picture-size", "12a", island},
         "yorl-convert: --picture-size 12a: give a whole number from 1 to 4096\n"},
        {{"--picture-size", "5", island}, "yorl-convert: --picture-size requires --picture\n"},
        {{"--output-dir", "", island}, "yorl-convert: --output-dir: give a folder\n"},
        // What was typed is shown on one line, its control characters escaped.
        {{"--picture", "--picture-size", "5\n\x1b[2J", island},
         "yorl-convert: --picture-size 5\\n\\x1b[2J: give a whole number from 1 to 4096\n"},
        {{"--scramble-mask", "\t1", island},
         "yorl-convert: --scramble-mask \\t1: give a number from 0 to 127 (decimal or 0x-hex)\n"},
        {{"--bell\a", island}, "yorl-convert: unknown option --bell\\x07\n"},
        {{"--jobs", "0", island}, "yorl-convert: --jobs: Value 0 not in range 1 to 1024\n"},
        {{"--command", "kolt", island},
         "yorl-convert: --command: kolt not in {kolt-map,kolt-scenario,kolt-map-from-scenario,"
         "varn-map,varn-scenario,varn-map-from-scenario}\n"},
        // An empty value, or none, is said as such: the next argument is never taken for it.
        {{"--picture", "--picture-size=", island}, "yorl-convert: --picture-size needs a value\n"},
        {{"--picture", "--picture-size", "", island},
         "yorl-convert: --picture-size needs a value\n"},
        {{"--picture", island, "--picture-size"}, "yorl-convert: --picture-size needs a value\n"},
        {{"--command=", island}, "yorl-convert: --command needs a value\n"},
        {{"--command", "", island}, "yorl-convert: --command needs a value\n"},
        {{island, "--command"}, "yorl-convert: --command needs a value\n"},
        {{"--scramble-mask=", island}, "yorl-convert: --scramble-mask needs a value\n"},
        {{"--jobs=", island}, "yorl-convert: --jobs needs a value\n"},
        {{"-j", "", island}, "yorl-convert: -j needs a value\n"},
        {{island, "-j"}, "yorl-convert: -j needs a value\n"},
    };
    for (const auto& c : cases) {
        const RunResult run = run_tool(c.args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(c.args);
        EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.args);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(dir.file("island_YORL"))) << testing::PrintToString(c.args);
    }
    // The largest size is a size.
    const RunResult run = run_tool({"--picture", "--picture-size", "4096", island});
    EXPECT_EQ(run.status, 0) << run.err;
}

#ifndef _WIN32
TEST(yorl_convert, standard_output_that_cannot_be_written_fails_the_run_and_says_why) {
    TempDir dir;
    const std::string island = put_example(dir, "island.kol");
    const std::string continent = put_example(dir, "continent.map");
    test_support::ProgramStreams full;
    full.output_file = "/dev/full";
    test_support::ProgramStreams closed;
    closed.output_closed = true;
    const struct {
        const char* name;
        const test_support::ProgramStreams& streams;
        const char* reason;
    } outputs[] = {
        {"a full device", full, "no space left on device"},
        {"a closed stream", closed, "bad file descriptor"},
    };
    const std::vector<std::vector<std::string>> runs = {
        {island},
        {"--jobs=2", island, continent},
        {"--help"},
        {"--version"},
    };
    for (const auto& output : outputs) {
        for (const auto& args : runs) {
            SCOPED_TRACE(::testing::Message()
                         << output.name << " " << testing::PrintToString(args));
            fs::remove(dir.file("island_YORL"));
            const RunResult run =
                test_support::run_program_with(output.streams, YORL_CONVERT_PATH, args);
            EXPECT_EQ(run.status, 1);
            const std::string line = std::string("yorl-convert: standard output: ") + output.reason;
            // Said once, however many reports were lost.
            EXPECT_EQ(run.err.find(line), run.err.rfind(line)) << run.err;
            EXPECT_NE(run.err.find(line + "\n"), std::string::npos) << run.err;
            // The documents are written all the same.
            EXPECT_EQ(file_exists(dir.file("island_YORL")),
                      args.front() != "--help" && args.front() != "--version");
        }
    }
    // Quiet, with nothing for standard output, nothing fails.
    const RunResult quiet =
        test_support::run_program_with(full, YORL_CONVERT_PATH, {"--quiet", island});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

TEST(yorl_convert, on_a_terminal_every_path_is_escaped_and_redirected_every_byte_stays) {
    // The reader's load error names the scenario, and a VARN report its document: on a
    // terminal the paths in them are shown as the tool's lines show them; into a file, as they
    // are.
    TempDir dir;
    const std::string odd = "a\x1b[2J\nb";
    const std::string bad = dir.file(odd + ".scn");
    write_file(bad, "TSCN not really");
    const std::string good = dir.file(odd + ".map");
    fs::copy_file(example("continent.map"), good);
    const std::string document = dir.file(odd + "_YORL");
    test_support::ProgramStreams terminals;
    terminals.terminals = true;
    const struct {
        const std::string& source;
        int status;
        std::string out;  // redirected
        std::string err;  // redirected
    } cases[] = {
        {bad, 1, lines("Conversion Failed\n\n\n"),
         "Error loading Scn file\n" + bad + "\nFile data is bad.\nyorl-convert: " +
             path_for_terminal(bad) + ": the header or the chunk table cannot be read\n"},
        {good, 0, lines("File Converted\n\n" + document + "\n"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(path_for_terminal(c.source));
        const RunResult redirected = run_tool({c.source});
        EXPECT_EQ(redirected.status, c.status);
        EXPECT_EQ(redirected.out, c.out);
        EXPECT_EQ(redirected.err, c.err);
        const RunResult shown =
            test_support::run_program_with(terminals, YORL_CONVERT_PATH, {c.source});
        EXPECT_EQ(shown.status, c.status);
        std::string out = c.out;
        std::string err = c.err;
        for (std::string* text : {&out, &err}) {
            replace_all(*text, c.source, path_for_terminal(c.source));
            replace_all(*text, document, path_for_terminal(document));
        }
        EXPECT_EQ(shown.out, out);
        EXPECT_EQ(shown.err, err);
        EXPECT_EQ(shown.out.find('\x1b'), std::string::npos);
        EXPECT_EQ(shown.err.find('\x1b'), std::string::npos);
    }
}

TEST(yorl_convert, the_allocators_variables_add_nothing_to_the_output) {
    // Its statistics at exit and its warnings and errors stay off the tool's standard error.
    TempDir dir;
    const std::string island = put_example(dir, "island.kol");
    const RunResult plain = run_tool({island});
    ASSERT_EQ(plain.status, 0) << plain.err;
    test_support::ProgramStreams streams;
    streams.environment = {"MIMALLOC_SHOW_STATS=1", "MIMALLOC_SHOW_ERRORS=1",
                           "MIMALLOC_MAX_WARNINGS=100"};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{island}, std::vector<std::string>{"--jobs=2", island, island}}) {
        const RunResult run = test_support::run_program_with(streams, YORL_CONVERT_PATH, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, args.size() == 1 ? "" : summary_line(2, 2, 0, 0));
    }
}

TEST(yorl_convert, control_characters_of_a_file_name_never_break_the_tools_lines) {
    // Such names are POSIX ones: Windows refuses them.
    TempDir dir;
    const std::string odd = dir.file("a\nb\x1b[31m.kol");
    fs::copy_file(example("island.kol"), odd);
    const std::string missing = dir.file("gone\t.kol");
    const std::string shown_dir = path_for_terminal(dir.path());
    const RunResult run = run_tool({"--jobs=1", missing, odd});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "yorl-convert: " + shown_dir + "gone\\t.kol: no such file\n" +
                           summary_line(2, 1, 1, 0));
    EXPECT_NE(run.out.find("==> " + shown_dir + "a\\nb\\x1b[31m.kol <==\n"), std::string::npos)
        << run.out;
    // The document keeps the name, and the report its bytes.
    EXPECT_TRUE(fs::exists(dir.file("a\nb\x1b[31m_YORL")));
}
#endif

TEST(yorl_convert, a_file_that_is_missing_or_cannot_be_opened_fails_alone_and_says_why) {
    // Each fails with its conversion's own report (and for a VARN scenario the load error the
    // dialog would show) and a line on standard error that says why; the files around them
    // still convert, and the exit status is 1.
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        TempDir dir, own;
        const std::string island = put_example(dir, "island.kol");
        const std::string invasion = put_example(dir, "invasion.scn");
        put_example(own, "island.kol");
        put_example(own, "invasion.scn");
        // Each file with its line on standard output and its text on standard error.
        struct File {
            const char* name;
            const char* command;
            std::string out;
            std::string err;
        };
        const auto scn_error = [&](const char* name) {
            return "Error loading Scn file\n" + dir.file(name) + "\nUnable to find file.\n";
        };
        const auto reason = [&](const char* name, const char* why) {
            return "yorl-convert: " + dir.file(name) + ": " + why + "\n";
        };
        std::vector<File> files{
            {"island.kol", "kolt-map", "", ""},
            {"missing.kol", "kolt-map", "File Error", reason("missing.kol", "no such file")},
            {"missing.kos", "kolt-scenario", "File Error", reason("missing.kos", "no such file")},
            {"missing.map", "varn-map", "Conversion Failed\n\n",
             reason("missing.map", "no such file")},
            {"missing.scn", "varn-scenario", "Conversion Failed\n\n",
             scn_error("missing.scn") + reason("missing.scn", "no such file")},
        };
        // Named pipes, and links that anybody may make, are POSIX things.
#ifndef _WIN32
        for (const TempDir* where : {&dir, &own}) {
            ASSERT_EQ(::mkfifo(where->file("pipe.kol").c_str(), 0600), 0);
            fs::create_symlink(where->file("loop.scn"), where->file("loop.scn"));
        }
        files.push_back(
            {"pipe.kol", "kolt-map", "File Error", reason("pipe.kol", "not a regular file")});
        files.push_back({"loop.scn", "varn-scenario", "Conversion Failed\n\n",
                         scn_error("loop.scn") + reason("loop.scn", "a link loop")});
#endif
        files.push_back({"invasion.scn", "varn-scenario",
                         "File Converted\n\n" + dir.file("invasion_YORL_SCN"), ""});
        std::vector<std::string> args{"--jobs", jobs};
        std::string expected_out, expected_err, failures_out, failures_err;
        std::vector<Expected> results;
        for (const File& f : files) {
            args.push_back(dir.file(f.name));
            const Expected e = convert_in_process(f.command, own, f.name, dir);
            expected_out += named(dir.file(f.name), e.report, expected_out.empty());
            expected_err += e.messages;
            results.push_back(e);
            if (f.name != std::string("island.kol"))
                failures_out += named(dir.file(f.name), lines(f.out));
            failures_err += f.err;
        }
        const RunResult run = run_tool(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, expected_out);
        EXPECT_EQ(run.err, expected_err + summary_line(results));
        // After the island's report, the other files' reports in order.
        EXPECT_TRUE(run.out.ends_with(failures_out)) << run.out;
        EXPECT_EQ(run.err, failures_err + summary_line(files.size(), 2, files.size() - 2, 0));
        EXPECT_TRUE(fs::exists(dir.file("island_YORL")));
        EXPECT_TRUE(fs::exists(dir.file("invasion_YORL_SCN")));
    }
}

TEST(yorl_convert, a_file_that_does_not_exist_is_no_such_file_whatever_its_name) {
    // Not a usage error: there is nothing to convert, whatever the name asks for.
    TempDir dir;
    const std::string island = put_example(dir, "island.kol");
    std::vector<std::string> missing{dir.file("nosuch"), dir.file("nosuch.txt"),
                                     dir.file("no-folder/nosuch.doc"), "nosuch"};
#ifndef _WIN32
    fs::create_symlink(dir.file("gone"), dir.file("dangling.txt"));
    missing.push_back(dir.file("dangling.txt"));
#endif
    std::vector<std::string> args{island};
    std::string err;
    for (const std::string& path : missing) {
        SCOPED_TRACE(path);
        const RunResult run = run_tool({path});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "yorl-convert: " + path + ": no such file\n");
        args.push_back(path);
        err += run.err;
    }
    // Among files that convert: the others convert, the run fails. Only one file converts, so
    // its report is printed as for one file.
    const RunResult run = run_tool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, err + summary_line(args.size(), 1, missing.size(), 0));
    EXPECT_EQ(run.out.rfind(lines("** Map File **\r\n"), 0), 0u) << run.out;
    EXPECT_TRUE(file_exists(dir.file("island_YORL")));
}

TEST(yorl_convert, a_file_that_does_not_read_or_write_says_why) {
    // The report on standard output stays the dialog's; the reason follows the file's VARN
    // messages on standard error, naming the source, or the document when it could not be
    // written.
    TempDir dir;
    std::string cut = read_file(example("conquest.kos"));
    cut.resize(6);
    write_file(dir.file("cut.kos"), cut);
    write_file(dir.file("bad.scn"), "TSCN not really");
    put_example(dir, "invasion.scn", "asmap.map");
    put_example(dir, "island.kol");
    fs::create_directory(dir.file("island_YORL"));
    const struct {
        std::string file;
        std::string out;
        std::string err;
    } cases[] = {
        {dir.file("cut.kos"), "File Error\n",
         "yorl-convert: " + dir.file("cut.kos") +
             ": not a KOLT file: the player count at byte 0 is 3, more than the 2 bytes left "
             "can hold\n"},
        {dir.file("bad.scn"), "Conversion Failed\n\n\n",
         "Error loading Scn file\n" + dir.file("bad.scn") + "\nFile data is bad.\n" +
             "yorl-convert: " + dir.file("bad.scn") +
             ": the header or the chunk table cannot be read\n"},
        {dir.file("asmap.map"), "Conversion Failed\n\n\n",
         "yorl-convert: " + dir.file("asmap.map") +
             ": a VARN scenario file: use --command varn-scenario\n"},
        {dir.file("island.kol"), "File Error\n",
         "yorl-convert: " + dir.file("island_YORL") + ": is a folder\n"},
    };
    for (const auto& c : cases) {
        const RunResult run = run_tool({c.file});
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_EQ(run.out, lines(c.out)) << c.file;
        EXPECT_EQ(run.err, c.err) << c.file;
    }
    // A VARN map read as a KOLT map: what the file is, and the command that reads it.
    put_example(dir, "continent.map");
    const RunResult wrong = run_tool({"--command", "kolt-map", dir.file("continent.map")});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, lines("File Error\n"));
    EXPECT_EQ(wrong.err, "yorl-convert: " + dir.file("continent.map") +
                             ": a VARN map file: use --command varn-map\n");
}

TEST(yorl_convert, a_folder_with_nothing_to_convert_is_a_note_unless_nothing_converts) {
    TempDir dir;
    fs::create_directory(dir.file("empty"));
    write_file(dir.file("empty/notes.txt"), "x");
    const std::string island = put_example(dir, "island.kol");
    const std::string note = "yorl-convert: " + dir.file("empty") + ": no files to convert\n";

    RunResult run = run_tool({dir.file("empty"), island});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, note + summary_line(2, 1, 0, 1));
    EXPECT_EQ(run.out.rfind(lines("** Map File **\r\n"), 0), 0u);

    run = run_tool({"--quiet", dir.file("empty"), island});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    for (const char* quiet : {"--jobs=1", "--quiet"}) {
        run = run_tool({quiet, dir.file("empty")});
        EXPECT_EQ(run.status, 1) << quiet;
        EXPECT_EQ(run.err, note) << quiet;
        EXPECT_EQ(run.out, "") << quiet;
    }
}

TEST(yorl_convert, a_folder_that_cannot_be_listed_is_an_error_and_the_rest_converts) {
#ifdef _WIN32
    GTEST_SKIP() << "folders are locked with POSIX modes and another user here";
#else
    // The superuser lists every folder, so the tool then runs as an ordinary user.
    const bool superuser = ::geteuid() == 0;
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const std::string island = put_example(dir, "island.kol");
    fs::create_directories(dir.file("tree/locked"));
    fs::create_directories(dir.file("locked"));
    fs::copy_file(example("continent.map"), dir.file("tree/a.map"));
    fs::copy_file(example("continent.map"), dir.file("tree/locked/b.map"));
    for (const char* folder : {"", "tree", "tree/locked", "locked"})
        ::chmod(dir.file(folder).c_str(), 0777);
    ::chmod(dir.file("tree/locked").c_str(), 0);
    ::chmod(dir.file("locked").c_str(), 0);

    const std::vector<std::string> args{"--recursive", dir.file("locked"), dir.file("tree"),
                                        island};
    const RunResult run =
        superuser ? test_support::run_program_as(65534, YORL_CONVERT_PATH, args) : run_tool(args);
    if (superuser && run.status == -1)
        GTEST_SKIP() << "the tool cannot run as another user here: " << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "yorl-convert: " + dir.file("locked") + ": permission denied\n" +
                           "yorl-convert: " + dir.file("tree/locked") + ": permission denied\n" +
                           summary_line(4, 2, 2, 0));
    EXPECT_EQ(run.out.rfind(named(dir.file("tree/a.map"),
                                  lines("File Converted\n\n" + dir.file("tree/a_YORL")), true),
                            0),
              0u)
        << run.out;
    EXPECT_TRUE(fs::exists(dir.file("tree/a_YORL")));
    EXPECT_TRUE(fs::exists(dir.file("island_YORL")));
    ::chmod(dir.file("tree/locked").c_str(), 0700);
    ::chmod(dir.file("locked").c_str(), 0700);
#endif
}

TEST(yorl_convert, with_jobs_a_link_to_the_folder_is_the_same_folder) {
    // real/world.kol and link/world.map, where link is a link to real, both write
    // real/world_YORL: the later one wins with two jobs as with one.
#ifdef _WIN32
    GTEST_SKIP() << "making a link needs a privilege on Windows";
#endif
    TempDir dir, own;
    fs::create_directory(dir.file("real"));
    fs::create_directory_symlink(dir.file("real"), dir.file("link"));
    test_support::KoltMapFields large;
    large.set_size(1500, 1500, 'N');
    write_file(dir.file("real/world.kol"), test_support::kolt_map_bytes(large));
    put_example(dir, "continent.map", "real/world.map");
    put_example(own, "continent.map", "world.map");
    convert_in_process("varn-map", own, "world.map", dir);
    const RunResult run =
        run_tool({"--jobs", "2", dir.file("real/world.kol"), dir.file("link/world.map")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(dir.file("real/world_YORL")), read_file(own.file("world_YORL")));
}

TEST(yorl_convert, help_and_version) {
    RunResult run = run_tool({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("--scramble-mask"), std::string::npos);
    run = run_tool({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("yorl-convert ", 0), 0u);
}

TEST(yorl_convert, help_ends_with_the_exit_statuses_and_three_examples) {
    const RunResult run = run_tool({"--help"});
    EXPECT_EQ(run.status, 0);
    const std::size_t options = run.out.find("--picture-size");
    const std::size_t statuses = run.out.find("Exit status:");
    const std::size_t examples = run.out.find("Examples:");
    ASSERT_NE(options, std::string::npos);
    ASSERT_NE(statuses, std::string::npos) << run.out;
    ASSERT_NE(examples, std::string::npos) << run.out;
    EXPECT_LT(options, statuses);
    EXPECT_LT(statuses, examples);
    for (const char* status : {"  0 ", "  1 ", "  2 "}) {
        const std::size_t at = run.out.find(status, statuses);
        EXPECT_LT(at, examples) << status;
    }
    // After "Examples:" only the examples: three command lines, each with what it does.
    std::size_t commands = 0;
    for (std::size_t at = examples;
         (at = run.out.find("\n  yorl-convert", at)) != std::string::npos; ++at) {
        ++commands;
    }
    EXPECT_EQ(commands, 3u) << run.out.substr(examples);
}

// The help reads in an 80-column terminal: no line wider, and each option shows what its value
// is (a name, not the parser's type) before what it does.
TEST(yorl_convert, help_fits_in_80_columns_and_names_the_values) {
    const RunResult run = run_tool({"--help"});
    EXPECT_EQ(run.status, 0);
    std::size_t start = 0;
    while (start < run.out.size()) {
        std::size_t end = run.out.find('\n', start);
        if (end == std::string::npos)
            end = run.out.size();
        std::string line = run.out.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        EXPECT_LE(line.size(), 80u) << line;
        start = end + 1;
    }
    for (const char* option :
         {"--command CMD", "--scramble-mask MASK", "--jobs N", "--picture-size N", "FILE..."}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option << "\n" << run.out;
    }
    for (const char* parser_word : {"TEXT", "UINT", "INT:", "REQUIRED"})
        EXPECT_EQ(run.out.find(parser_word), std::string::npos) << parser_word << "\n" << run.out;
}

TEST(yorl_convert, slash_question_mark_is_the_help_on_windows_only) {
    const RunResult run = run_tool({"/?"});
#ifdef _WIN32
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, run_tool({"--help"}).out);
    EXPECT_EQ(run.err, "");
#else
    // Elsewhere "/?" is a path like any other: a file "?" in the root folder.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "yorl-convert: /?: no such file\n");
#endif
}

TEST(yorl_convert, without_arguments_and_without_a_console_of_its_own_it_waits_for_nothing) {
    // Only a console made for the tool alone (a double-click in Explorer) shows the help and
    // waits for a key; run from a script, with its output redirected, the tool says what is
    // missing and ends at once.
    const RunResult run = run_tool({});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.find("Press any key"), std::string::npos);
    EXPECT_EQ(run.out.find("Press any key"), std::string::npos);
    EXPECT_NE(run.err.find("FILE"), std::string::npos) << run.err;
}

TEST(yorl_convert, redirected_output_names_files_in_utf8) {
    // A file that fails and one that converts: their names go out as UTF-8 bytes, whatever a
    // console would have shown.
    TempDir dir;
    const std::string missing = dir.file(
        "\xC3\x8E"
        "le cass\xC3\xA9"
        "e.kol");
    const std::string present = dir.file("\xC3\xA9t\xC3\xA9.kol");
    fs::copy_file(example("island.kol"), path_of(present));
    const RunResult run = run_tool({"--jobs=1", missing, present});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "yorl-convert: " + missing + ": no such file\n" + summary_line(2, 1, 1, 0));
    EXPECT_NE(run.out.find("==> " + present + " <=="), std::string::npos) << run.out;
}

TEST(yorl_convert, files_named_beyond_ascii_convert_to_documents_named_after_them) {
    // Given one by one and through their folder; the names are UTF-8 on every system.
    const struct {
        const char* example;
        const char* name;
        const char* output;
    } cases[] = {
        {"island.kol", "\xC3\x8Ele des Morts.kol", "\xC3\x8Ele des Morts_YORL"},
        {"continent.map", "\xE5\x9C\xB0\xE5\x9B\xB3.map", "\xE5\x9C\xB0\xE5\x9B\xB3_YORL"},
    };
    TempDir dir, own;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        write_file(dir.file(c.name), read_file(example(c.example)));
        put_example(own, c.example);
        const RunResult run = run_tool({dir.file(c.name)});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        ASSERT_TRUE(file_exists(dir.file(c.output)));
        convert_in_process(c.example == std::string("island.kol") ? "kolt-map" : "varn-map", own,
                           c.example, own);
        const std::string own_output =
            own.file(std::string(c.example).substr(0, std::string(c.example).size() - 4) + "_YORL");
        EXPECT_EQ(read_file(dir.file(c.output)), read_file(own_output));
    }
    const RunResult run = run_tool({"--quiet", dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const RunResult loud = run_tool({dir.path()});
    EXPECT_NE(loud.out.find(joined(dir.path(), cases[1].output) + nl), std::string::npos)
        << loud.out;
}

TEST(yorl_convert, an_output_dir_mirrors_the_folders_with_the_documents_written_beside) {
    // The collection converted into a folder that is not there yet (nor its parent), and a copy
    // of it converted beside its sources: the same documents and pictures, byte for byte, in
    // the same folders; nothing new among the sources; the same lines, but for the documents'
    // paths that the VARN reports name.
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        TempDir dir;
        const std::string maps = dir.file("maps");
        const std::string copy = dir.file("copy");
        const std::string converted = below(dir.file("out"), "converted");
        const Collection collection = put_collection(maps);
        put_collection(copy);
        const RunResult run =
            run_tool({"-r", "--picture", "--jobs", jobs, "--output-dir", converted, maps});
        const RunResult beside = run_tool({"-r", "--picture", "--jobs", jobs, copy});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(beside.status, 0) << beside.err;
        EXPECT_EQ(files_below(maps), collection.sources);
        ASSERT_EQ(files_below(converted), collection.documents);
        for (const std::string& document : collection.documents)
            EXPECT_EQ(read_file(below(converted, document)), read_file(below(copy, document)))
                << document;
        std::string out = beside.out;
        std::string err = beside.err;
        for (const char* document : {"sub/continent_YORL", "sub/deeper/invasion_YORL_SCN"})
            replace_all(out, below(copy, document), below(converted, document));
        replace_all(out, copy, maps);
        replace_all(err, copy, maps);
        EXPECT_EQ(run.out, out);
        EXPECT_EQ(run.err, err);
        EXPECT_NE(
            run.out.find(lines("File Converted\n\n" + below(converted, "sub/continent_YORL"))),
            std::string::npos)
            << run.out;
    }
}

TEST(yorl_convert, in_an_output_dir_the_first_source_keeps_its_document_and_another_fails) {
    // Two sources whose documents meet in the output folder: the later one in argument order
    // is not converted, and its line names the earlier one; the earlier one's document is the
    // one left, also with two jobs. A source given twice is one source and converts again.
    // The files are named as a folder's listing names them.
    TempDir dir;
    fs::create_directories(path_of(dir.file("m1")));
    fs::create_directories(path_of(dir.file("m2")));
    const std::string first = below(dir.file("m1"), "a.kol");
    const std::string second = below(dir.file("m2"), "a.kol");
    const std::string as_map = below(dir.file("m2"), "a.map");
    fs::copy_file(example("island.kol"), path_of(first));
    test_support::KoltMapFields other;
    other.set_size(20, 12, 'N');
    write_file(second, test_support::kolt_map_bytes(other));
    fs::copy_file(example("continent.map"), path_of(as_map));
    put_example(dir, "island.kol", "own.kol");
    ASSERT_EQ(run_tool({dir.file("own.kol")}).status, 0);
    const std::string expected = read_file(dir.file("own_YORL"));
    const std::string out = dir.file("out");
    const std::string document = below(out, "a_YORL");
    const auto refused = [&](const std::string& source) {
        return "yorl-convert: " + source + ": not converted: " + first +
               ", given before it, writes the same document " + document + "\n";
    };
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {"two folders",
         {dir.file("m1"), dir.file("m2")},
         refused(second) + refused(as_map) + summary_line(3, 1, 2, 0)},
        {"two files", {first, second}, refused(second) + summary_line(2, 1, 1, 0)},
        {"a map of another format", {first, as_map}, refused(as_map) + summary_line(2, 1, 1, 0)},
        {"one file twice", {first, below(dir.file("m1"), "../m1/a.kol")}, summary_line(2, 2, 0, 0)},
    };
    for (const char* jobs : {"1", "2"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", jobs " + jobs);
            fs::remove_all(path_of(out));
            std::vector<std::string> args{"--jobs", jobs, "--output-dir", out};
            args.insert(args.end(), c.arguments.begin(), c.arguments.end());
            const RunResult run = run_tool(args);
            EXPECT_EQ(run.status, c.err.find("not converted") == std::string::npos ? 0 : 1);
            EXPECT_EQ(run.err, c.err);
            EXPECT_EQ(run.out.rfind("==> " + first + " <==" + nl + "** Map File **" + nl, 0), 0u)
                << run.out;
            EXPECT_EQ(run.out.find(second), std::string::npos) << run.out;
            EXPECT_EQ(read_file(document), expected);
            EXPECT_EQ(files_below(out), std::vector<std::string>{"a_YORL"});
        }
    }
}

TEST(yorl_convert, in_an_output_dir_a_failure_writes_nothing_and_keeps_the_earlier_document) {
    // Each case starts from an output folder as the run finds it; what fails leaves that
    // folder as it was, and nothing is ever written beside the sources.
    TempDir dir;
    fs::create_directories(path_of(dir.file("maps/sub")));
    fs::create_directories(path_of(dir.file("broken")));
    const std::string island = put_example(dir, "island.kol", "maps/a.kol");
    const std::string nested = put_example(dir, "island.kol", "maps/sub/b.kol");
    std::string cut = read_file(example("island.kol"));
    cut.resize(cut.size() / 2);
    const std::string damaged = dir.file("broken/a.kol");
    write_file(damaged, cut);
    put_example(dir, "island.kol", "own.kol");
    ASSERT_EQ(run_tool({dir.file("own.kol")}).status, 0);
    const std::string document = read_file(dir.file("own_YORL"));
    const std::string out = dir.file("out");
    using Files = std::vector<std::pair<std::string, std::string>>;  // path below out, bytes
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        Files before;  // a file named "" is out itself
        std::string err;
        Files after;
    } cases[] = {
        {"a damaged source",
         {damaged},
         {{"a_YORL", "earlier output"}},
         "yorl-convert: " + damaged + ": not a KOLT file: ",
         {{"a_YORL", "earlier output"}}},
        {"an output folder that is a file",
         {island},
         {{"", "earlier output"}},
         "yorl-convert: " + below(out, "a_YORL") + ": not a directory\n",
         {}},
        {"a file where a mirrored folder goes",
         {"-r", dir.file("maps")},
         {{"sub", "earlier output"}},
         "yorl-convert: " + below(out, "sub/b_YORL") + ": not a directory\n",
         {{"a_YORL", document}, {"sub", "earlier output"}}},
        {"a document that is a folder",
         {nested},
         {{"b_YORL/keep", "earlier output"}},
         "yorl-convert: " + below(out, "b_YORL") + ": is a folder\n",
         {{"b_YORL/keep", "earlier output"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path_of(out));
        for (const auto& [name, bytes] : c.before) {
            const std::string path = name.empty() ? out : below(out, name);
            fs::create_directories(path_of(path).parent_path());
            write_file(path, bytes);
        }
        std::vector<std::string> args{"--jobs=1", "--quiet", "--output-dir", out};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        const RunResult run = run_tool(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
        if (c.before.front().first.empty()) {
            EXPECT_EQ(read_file(out), c.before.front().second);
        } else {
            std::vector<std::string> names;
            for (const auto& [name, bytes] : c.after) {
                names.push_back(name);
                EXPECT_EQ(read_file(below(out, name)), bytes) << name;
            }
            EXPECT_EQ(files_below(out), names);
        }
        EXPECT_EQ(files_below(dir.file("maps")), (std::vector<std::string>{"a.kol", "sub/b.kol"}));
        EXPECT_EQ(files_below(dir.file("broken")), std::vector<std::string>{"a.kol"});
    }
}

TEST(yorl_convert, an_output_dir_takes_the_documents_of_a_collection_that_is_read_only) {
    // `yorl-convert -r --output-dir converted maps` where maps cannot be written: as root the
    // tool runs as an ordinary user (nobody) on a collection of root's, as another user on a
    // collection whose folders are read-only. Written beside, every file fails; under the
    // output folder the documents are those a writable copy gets beside it, byte for byte. A
    // document that then cannot be replaced there (its folder read-only too) keeps the earlier
    // one.
#ifdef _WIN32
    GTEST_SKIP() << "a folder is made read-only with POSIX modes or another user here";
#else
    const bool superuser = ::geteuid() == 0;
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);  // where nobody makes the output folder
    const std::string maps = dir.file("maps");
    const std::string copy = dir.file("copy");
    const std::string converted = dir.file("converted");
    put_collection(maps);
    const Collection collection = put_collection(copy);
    const std::vector<std::string> folders{maps, below(maps, "sub"), below(maps, "sub/deeper")};
    for (const std::string& folder : folders)
        ::chmod(folder.c_str(), superuser ? 0755 : 0555);
    const auto run_as_user = [&](const std::vector<std::string>& args) {
        return superuser ? test_support::run_program_as(65534, YORL_CONVERT_PATH, args)
                         : run_tool(args);
    };
    const RunResult beside_fails = run_as_user({"-r", "--quiet", maps});
    if (superuser && beside_fails.status == -1)
        GTEST_SKIP() << "the tool cannot run as another user here: " << beside_fails.err;
    EXPECT_EQ(beside_fails.status, 1);
    EXPECT_NE(beside_fails.err.find("yorl-convert: " + below(maps, "island_YORL") +
                                    ": permission denied\n"),
              std::string::npos)
        << beside_fails.err;

    const RunResult run = run_as_user({"-r", "--picture", "--output-dir", converted, maps + "/"});
    ASSERT_EQ(run_tool({"-r", "--picture", copy}).status, 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(files_below(maps), collection.sources);
    ASSERT_EQ(files_below(converted), collection.documents);
    for (const std::string& document : collection.documents)
        EXPECT_EQ(read_file(below(converted, document)), read_file(below(copy, document)))
            << document;

    // The earlier document of a folder the user may not write stays as it was.
    const std::string earlier = below(converted, "sub/continent_YORL");
    write_file(earlier, "earlier output");
    ::chmod(below(converted, "sub").c_str(), 0555);
    const RunResult again = run_as_user({"-r", "--quiet", "--output-dir", converted, maps});
    ::chmod(below(converted, "sub").c_str(), 0755);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "yorl-convert: " + earlier + ": permission denied\n");
    EXPECT_EQ(read_file(earlier), "earlier output");
    EXPECT_EQ(files_below(converted), collection.documents);
    for (const std::string& folder : folders)
        ::chmod(folder.c_str(), 0755);
#endif
}

#ifdef _WIN32

TEST(yorl_convert, a_read_only_or_held_open_document_fails_and_keeps_the_earlier_one) {
    const struct {
        const char* what;
        bool read_only;
        bool held;
        std::vector<std::string> reasons;
    } cases[] = {
        {"read-only", true, false, {"read-only"}},
        {"held open by another program", false, true, {"in use by another program"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string source = put_example(dir, "island.kol");
        const std::string target = dir.file("island_YORL");
        write_file(target, "earlier output");
        if (c.read_only) {
            ASSERT_TRUE(test_support::set_read_only(target, true));
        }
        std::optional<test_support::HeldOpen> viewer;
        if (c.held) {
            viewer.emplace(target);
            ASSERT_TRUE(viewer->is_open());
        }
        const RunResult run = run_tool({source});
        viewer.reset();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, lines("File Error\n"));
        std::vector<std::string> errs;
        for (const std::string& reason : c.reasons)
            errs.push_back("yorl-convert: " + target + ": " + reason + "\n");
        EXPECT_NE(std::find(errs.begin(), errs.end(), run.err), errs.end()) << run.err;
        EXPECT_EQ(read_file(target), "earlier output");
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"island.kol", "island_YORL"}));
        test_support::set_read_only(target, false);
    }
}

TEST(yorl_convert, a_source_another_program_holds_open_is_in_use) {
    // Opened by the test sharing nothing, as an editor may hold a file: the reason is Windows'
    // own, never the C library's "device or resource busy".
    TempDir dir;
    const std::string source = put_example(dir, "island.kol");
    test_support::HeldExclusively editor(source);
    ASSERT_TRUE(editor.is_open());
    const RunResult run = run_tool({source});
    editor.release();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "yorl-convert: " + source + ": in use by another program\n");
    EXPECT_FALSE(file_exists(dir.file("island_YORL")));
}

TEST(yorl_convert, a_quoted_folder_ending_in_a_backslash_is_that_folder) {
    // "C:\Maps\Old Campaign\" reaches the program as C:\Maps\Old Campaign" (the backslash
    // escapes the closing quote); a quote, which no Windows name holds, is dropped.
    TempDir dir;
    fs::create_directory(path_of(dir.file("Old Campaign")));
    fs::copy_file(example("island.kol"), path_of(dir.file("Old Campaign/island.kol")));
    const RunResult run = run_tool({"--quiet", dir.file("Old Campaign") + "\""});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(file_exists(dir.file("Old Campaign/island_YORL")));
}

TEST(yorl_convert, folders_below_paths_longer_than_max_path_convert) {
    // Five folders of 60 letters below the temporary folder: the deepest file's path is well
    // past the 260 characters of the classic limit. Given as the folder itself and through its
    // top with --recursive.
    TempDir dir;
    const std::string top = dir.file("deep");
    std::string folder = top;
    ASSERT_TRUE(test_support::make_folder_long(folder));
    for (int level = 0; level < 5; ++level) {
        folder += "\\" + std::string(60, static_cast<char>('a' + level));
        ASSERT_TRUE(test_support::make_folder_long(folder)) << folder.size();
    }
    ASSERT_GT(folder.size(), 300u);
    const std::string source = folder + "\\island.kol";
    const std::string document = folder + "\\island_YORL";
    ASSERT_TRUE(test_support::write_file_long(source, read_file(example("island.kol"))));
    put_example(dir, "island.kol", "shallow.kol");
    convert_in_process("kolt-map", dir, "shallow.kol", dir);
    const std::string expected = read_file(dir.file("shallow_YORL"));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{folder}, std::vector<std::string>{"--recursive", top}}) {
        SCOPED_TRACE(args.back());
        const RunResult run = run_tool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind(lines("** Map File **\r\n"), 0), 0u) << run.out;
        EXPECT_EQ(test_support::read_file_long(document), expected);
        EXPECT_TRUE(test_support::remove_tree_long(document));
    }
    // Into an output folder that is not there yet, two levels deeper still.
    const std::string out = folder + "\\out\\" + std::string(60, 'z');
    const RunResult into = run_tool({"--output-dir", out, folder});
    EXPECT_EQ(into.status, 0) << into.err;
    EXPECT_EQ(test_support::read_file_long(out + "\\island_YORL"), expected);
    EXPECT_TRUE(test_support::remove_tree_long(top));
}

#endif
