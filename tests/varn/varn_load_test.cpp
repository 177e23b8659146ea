// Loading VARN map and scenario files: results, the "File Error!" message, release of the
// state, and damaged files.
#include "varn/varn_load.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <random>
#include <string>
#include <thread>

#include "memory_files.h"
#include "support/files.h"
#include "support/recording_sink.h"
#include "support/varn_builder.h"

using test_support::varn_city;
using test_support::varn_loc;
using test_support::varn_map_file;
using test_support::varn_scenario_container;
using test_support::varn_scenario_file;
using test_support::varn_unit;
using test_support::VarnContainer;
using test_support::VarnMapDesc;
using test_support::VarnScenarioDesc;
using varn_test::Reader;

namespace {

// A scenario with a bit of everything and nothing to warn about.
VarnScenarioDesc small_scenario() {
    // The tests below rely on these exact values: three cities, two description lines, and the
    // names in this order. When changing them, check the expectations that read city_d, the name
    // table and unit slots.
    VarnScenarioDesc s;
    s.num_players = 2;
    s.desc_lines = {"A small war", "for two"};
    s.map.width = 6;
    s.map.height = 5;
    s.map.set_icon(0, 0, test_support::kVarnWater);
    s.map.add_city(varn_city(varn_loc(1, 1), "Ost", 10, 3, 0));
    s.map.add_city(varn_city(varn_loc(4, 3), "West", 20, 1, 1));
    // This city has no name, as does the second unit below, so a load of this scenario also covers
    // records that put nothing in the name table.
    s.map.add_city(varn_city(varn_loc(2, 4), std::nullopt, 30, 14, 6));
    // Guard stands at Ost's location, and the other two units share West's. The list position
    // gives the slot counted from zero, so Rider, the third unit, is looked up in slot 2.
    s.units = {varn_unit(varn_loc(1, 1), 0xFFFF, "Guard", 1, 0),
               varn_unit(varn_loc(4, 3), 0xFFFF, std::nullopt, 3, 1),
               varn_unit(varn_loc(4, 3), 1, "Rider", 10, 1)};
    return s;
}

// Builds the expected message by plain concatenation rather than through the loader, so a path is
// carried over byte for byte, whatever its length or characters.
std::string error_text(const std::string& path, const char* reason) {
    return "Error loading Scn file\n" + path + "\n" + reason;
}

// Fills state and returns the failure as a value. Whatever the result, the state may hold data
// afterwards, so it needs varn_release before it is loaded again.
VarnLoadFailure load_scenario(VarnState& state, const std::string& path) {
    return read_varn_file(state, path, VarnFileKind::scenario);
}

// Unlike a scenario load, a successful map load leaves the container open in the state, so the
// open file count drops to zero only after varn_release.
VarnLoadFailure load_map(VarnState& state, const std::string& path) {
    return read_varn_file(state, path, VarnFileKind::map);
}

}  // namespace

TEST(varn_load, assertion_text) {
    EXPECT_EQ(assertion_text("mapa.size", "VARNMapStuff", 1392),
              "Assertion Failed:\nmapa.size\nFile VARNMapStuff, line 1392");
}

TEST(varn_load, scenario_loads) {
    Reader r;
    // The true option stores the chunks packed, so this load also goes through unpacking and the
    // scramble mask.
    const std::string path = r.put("war.scn", varn_scenario_file(small_scenario(), {true}));
    ASSERT_FALSE(load_scenario(r.state, path).failed());
    EXPECT_TRUE(r.sink.messages.empty());
    EXPECT_EQ(r.state.city_count, 3);
    // Units are stored in blocks that hold several slots: three units still need just one block.
    EXPECT_EQ(r.state.unit_blocks, 1);
    EXPECT_EQ(r.state.sdef->desc_line(0), "A small war");
    // The unit holds an index into the name table, not the text, so the name has to be resolved
    // through get_name.
    EXPECT_EQ(get_name(r.state.name_table, unit_in_slot(r.state, 2)->name), "Rider");
    // The scenario load closes its container.
    EXPECT_EQ(r.state.stream.file, nullptr);
    EXPECT_EQ(r.files.open_count(), 0u);
}

TEST(varn_load, scenario_load_errors) {
    // Builds a fresh container for each call, applies one change and returns the file bytes. Cases
    // therefore cannot affect one another, and each differs from a loadable file in a single way.
    auto changed = [](auto change) {
        VarnContainer c = varn_scenario_container(small_scenario(), {true});
        change(c);
        return c.bytes();
    };
    VarnScenarioDesc negative_cities = small_scenario();
    // Overrides the stored count while the city list keeps its three entries, so the count is the
    // sole thing wrong in the CITY chunk.
    negative_cities.map.city_count = -1;
    // The whole file and where its UNIT chunk (the last) begins, to cut it short inside.
    const VarnContainer whole = varn_scenario_container(small_scenario(), {true});
    const std::string whole_bytes = whole.bytes();
    // Offset of the chunk's header within the file. The data follows 12 bytes later, which is why
    // a cut at unit_at + 12 + 3 leaves a complete header and three bytes of data.
    const std::uint64_t unit_at = whole.chunk_offset(whole.chunks.size() - 1);
    // Keeps the first size bytes of the intact file. With unit_at + 5, for example, the file ends
    // five bytes into the UNIT header.
    const auto cut = [&](std::uint64_t size) { return whole_bytes.substr(0, size); };
    const struct {
        const char* name;
        std::optional<std::string> bytes;  // none: no such file
        // The last line of the message for the user. Many distinct failures share "File data is
        // bad.", so the fields what, chunk and offset are needed to tell them apart.
        const char* reason;
        VarnFailure what;
        const char* chunk;                    // the chunk it failed in; "" for none
        std::optional<std::uint64_t> offset;  // where the failure was found, when known
    } cases[] = {
        {"no such file", std::nullopt, "Unable to find file.", VarnFailure::no_file, "", {}},
        {"version 2",
         changed([](VarnContainer& c) { c.version = 2; }),
         "File is from newer version of Tolvara. An update may be available.",
         VarnFailure::newer_version,
         "",
         {}},
        {"version 0",
         changed([](VarnContainer& c) { c.version = 0; }),
         "File is from an unsupported/out-dated version of Tolvara.",
         VarnFailure::older_version,
         "",
         {}},
        {"chunk table of size 0",
         changed([](VarnContainer& c) { c.table_size = 0; }),
         "Game is short on memory.",
         VarnFailure::chunk_table_empty,
         "",
         {}},
        {"a map file",
         varn_map_file(small_scenario().map),
         "File data is bad.",
         VarnFailure::not_this_kind,
         "",
         {}},
        {"header cut short",
         varn_scenario_file(small_scenario()).substr(0, 20),
         "File data is bad.",
         VarnFailure::chunk_table_short,
         "",
         {}},
        {"no SDEF",
         changed([](VarnContainer& c) { c.chunks.erase(c.chunks.begin()); }),
         "File data is bad.",
         VarnFailure::missing_chunk,
         "SDEF",
         {}},
        // A chunk whose header the file ends inside is there, but cut short.
        {"UNIT header cut short", cut(unit_at + 5), "File data is bad.",
         VarnFailure::chunk_header_short, "UNIT", unit_at + 5},
        // A chunk the file ends before lies beyond its end.
        {"UNIT header missing", cut(unit_at), "File data is bad.", VarnFailure::chunk_beyond_end,
         "UNIT", unit_at},
        {"SDEF placed past the end", changed([](VarnContainer& c) {
             c.table = std::vector<test_support::VarnTableEntry>{{"SDEF", 0, -1, 0xFFFFFFF0},
                                                                 {"MAPD", 0, 1},
                                                                 {"CITY", 0, 2},
                                                                 {"SCND", 0, 3},
                                                                 {"UNIT", 0, 4}};
         }),
         "File data is bad.", VarnFailure::chunk_beyond_end, "SDEF", 0xFFFFFFF0},
        // The reader sees that the rest cannot hold a block before it reads: the offset is where
        // reading stood, the chunk's first data byte.
        {"UNIT data cut short", cut(unit_at + 12 + 3), "File data is bad.",
         VarnFailure::short_chunk, "UNIT", unit_at + 12},
        // The sections' memory error is not the container's.
        {"negative city count",
         varn_scenario_file(negative_cities),
         "File data is bad.",
         VarnFailure::negative_city_count,
         "CITY",
         {}},
        // The check value is the last two bytes of the file.
        {"UNIT damaged", changed([](VarnContainer& c) { c.chunks.back().data.back() ^= 1; }),
         "File data is bad.", VarnFailure::check_value, "UNIT", whole_bytes.size() - 2},
    };
    for (const auto& c : cases) {
        Reader r;
        const std::string path = "/maps/war.scn";
        // Without bytes nothing is stored under the path, and the load has to report a file that
        // does not exist.
        if (c.bytes)
            r.put(path, *c.bytes);
        const VarnLoadFailure failure = load_scenario(r.state, path);
        EXPECT_EQ(failure.what, c.what) << c.name;
        EXPECT_EQ(failure.chunk, four_cc(c.chunk)) << c.name;
        EXPECT_EQ(failure.offset, c.offset) << c.name;
        EXPECT_EQ(scenario_load_error_text(path, failure), error_text(path, c.reason)) << c.name;
        // The load shows nothing itself: its caller shows the message.
        EXPECT_TRUE(r.sink.messages.empty()) << c.name;
        // Counted before the release on purpose: a failed scenario load has already closed its
        // file by itself and does not leave that to varn_release.
        EXPECT_EQ(r.files.open_count(), 0u) << c.name;
        varn_release(r.state);
    }
}

// The load stops at the first chunk that fails. MAPD, CITY and UNIT are intact in this file, yet
// their parts of the state must stay empty because SDEF comes first.
TEST(varn_load, scenario_without_sdef_reads_nothing_else) {
    VarnContainer c = varn_scenario_container(small_scenario());
    c.chunks.erase(c.chunks.begin());
    Reader r;
    EXPECT_TRUE(load_scenario(r.state, r.put("f", c.bytes())).failed());
    EXPECT_TRUE(r.state.map_i.empty());
    EXPECT_TRUE(r.state.city_d.empty());
    EXPECT_TRUE(r.state.unit_d.empty());
}

TEST(varn_load, error_message_holds_the_whole_path) {
    Reader r;
    // The path is 5016 characters long and contains printf conversions. A message built in a fixed
    // buffer would cut it, and one that used the path as a format string would garble it.
    const std::string path = "/" + std::string(5000, 'd') + "/%s %d 100%.scn";
    EXPECT_EQ(scenario_load_error_text(path, load_scenario(r.state, path)),
              error_text(path, "Unable to find file."));
}

TEST(varn_load, map_load_results) {
    const VarnMapDesc map = small_scenario().map;
    VarnMapDesc bad_size = map;
    // The map is still 6 by 5 with its icons unchanged; just the stored size is overwritten, so
    // MAPD contradicts itself.
    bad_size.size = 7;
    VarnMapDesc negative_cities = map;
    negative_cities.city_count = -1;
    const struct {
        const char* name;
        std::optional<std::string> bytes;
        VarnFailure what;
        const char* chunk;  // the chunk it failed in; "" for none
        // The numeric code that status_code derives from the failure. A negative city count yields
        // LOAD_ERR_MEMORY here, although the scenario message for the same failure reads "File
        // data is bad."; the two mappings are separate.
        std::int16_t status;
    } cases[] = {
        {"map", varn_map_file(map, {true}), VarnFailure::none, "", 0},
        {"no such file", std::nullopt, VarnFailure::no_file, "", CHUNK_ERR_NOFILE},
        {"a scenario file", varn_scenario_file(small_scenario()), VarnFailure::not_this_kind, "",
         CHUNK_ERR_MAGIC},
        {"map size wrong", varn_map_file(bad_size), VarnFailure::bad_data, "MAPD", LOAD_ERR_DATA},
        {"city count negative", varn_map_file(negative_cities), VarnFailure::negative_city_count,
         "CITY", LOAD_ERR_MEMORY},
    };
    for (const auto& c : cases) {
        Reader r;
        if (c.bytes)
            r.put("m.map", *c.bytes);
        const VarnLoadFailure failure = load_map(r.state, "m.map");
        EXPECT_EQ(failure.what, c.what) << c.name;
        EXPECT_EQ(failure.chunk, four_cc(c.chunk)) << c.name;
        EXPECT_EQ(status_code(failure), c.status) << c.name;
        // A map load shows no message of its own.
        for (const auto& m : r.sink.messages)
            EXPECT_TRUE(m.is_warning) << c.name;
        // The release has to come before the count below, because a map that loaded successfully
        // still holds its container open.
        varn_release(r.state);
        EXPECT_EQ(r.files.open_count(), 0u) << c.name;
    }
}

// A sink whose every warning finds no memory to be kept in: the allocation of a load that fails
// at the point of the warning.
class NoMemorySink : public MessageSink {
  public:
    // Stands in for an allocation that fails while a warning is being stored. The exception leaves
    // from the middle of the load, which must turn it into an out_of_memory failure instead of
    // letting it escape.
    void warning(std::string_view, std::string_view, int) override { throw std::bad_alloc(); }
    // Does nothing, since the test builds the message itself from the returned failure.
    void load_error(std::string_view, std::string_view) override {}
};

TEST(varn_load, running_out_of_memory_is_out_of_memory_wherever_it_happens) {
    // A 0 by 0 map whose icons, cities and units are removed as well, so no record refers to a
    // location that does not exist. What remains is the size warning, which makes the sink throw
    // during MAPD.
    VarnScenarioDesc empty_map = small_scenario();
    empty_map.map.width = 0;
    empty_map.map.height = 0;
    empty_map.map.icons.clear();
    empty_map.map.cities.clear();
    empty_map.units.clear();
    VarnScenarioDesc wrong_counts = small_scenario();
    // Starts from counts that agree with the units and then raises one entry by 5. The chunks
    // themselves read without trouble, and the mismatch surfaces in the pass that compares counts
    // with units.
    wrong_counts.unit_cnt = test_support::varn_matching_counts(wrong_counts);
    (*wrong_counts.unit_cnt)[0][1] += 5;
    const struct {
        const char* name;
        std::string bytes;
        bool at_open;
        std::uint32_t chunk;  // where the memory ran out; 0 before the first chunk
        // Running out of memory while opening is reported to the user as such, but once a chunk is
        // being read the message is the general one. failure_reason says "out of memory" in all
        // three cases.
        const char* message;  // the scenario load's reason
    } cases[] = {
        {"opening", varn_scenario_file(small_scenario()), true, 0, "Game is short on memory."},
        // The "mapa.size" warning comes while "MAPD" is read.
        {"inside MAPD", varn_scenario_file(empty_map), false, four_cc("MAPD"), "File data is bad."},
        // The consistency pass comes after the last chunk.
        {"in the consistency pass", varn_scenario_file(wrong_counts), false, four_cc("UNIT"),
         "File data is bad."},
    };
    for (const auto& c : cases) {
        NoMemorySink sink;
        varn_test::MemoryFiles files;
        files.bad_alloc_on_open = c.at_open;
        files.files["war.scn"] = c.bytes;
        // Declared after the sink and the files it is given, so it is destroyed before them.
        VarnState state(sink, YORL_VARN_SCRAMBLE_MASK, files);
        const VarnLoadFailure failure = read_varn_file(state, "war.scn", VarnFileKind::scenario);
        EXPECT_EQ(failure.what, VarnFailure::out_of_memory) << c.name;
        // The consistency pass belongs to no chunk of its own, so a failure there carries the last
        // chunk read, UNIT. A failure while opening carries 0.
        EXPECT_EQ(failure.chunk, c.chunk) << c.name;
        EXPECT_EQ(failure_reason(failure, true), "out of memory") << c.name;
        EXPECT_EQ(scenario_load_error_text("war.scn", failure), error_text("war.scn", c.message))
            << c.name;
        varn_release(state);
        EXPECT_EQ(files.open_count(), 0u) << c.name;
    }
}

// After a successful map load the stream still owns the open file. Code that loads a map must call
// varn_release even when it has finished with the data, or the file stays open.
TEST(varn_load, map_load_keeps_the_container_open_until_release) {
    Reader r;
    ASSERT_FALSE(load_map(r.state, r.put("m.map", varn_map_file(small_scenario().map))).failed());
    EXPECT_NE(r.state.stream.file, nullptr);
    EXPECT_EQ(r.files.open_count(), 1u);
    for (const VarnCity& c : r.state.city_d)
        EXPECT_EQ(c.owner, NO_OWNER);
    varn_release(r.state);
    EXPECT_EQ(r.state.stream.file, nullptr);
    EXPECT_EQ(r.files.open_count(), 0u);
}

TEST(varn_load, release_empties_the_state_and_is_safe_twice) {
    Reader r;
    const std::string path = r.put("war.scn", varn_scenario_file(small_scenario()));
    // A release is allowed on a state that has never been loaded, and the load that follows must
    // work as on a new one.
    varn_release(r.state);  // nothing loaded yet
    ASSERT_FALSE(load_scenario(r.state, path).failed());
    // The second round releases a state that is already empty and must find the same result as the
    // first.
    for (int i = 0; i < 2; ++i) {
        varn_release(r.state);
        const VarnState& s = r.state;
        EXPECT_TRUE(s.map_i.empty());
        EXPECT_TRUE(s.map_spare.empty());
        EXPECT_FALSE(s.map_c.has_value());
        EXPECT_TRUE(s.name_table.slots.empty());
        EXPECT_TRUE(s.city_d.empty());
        EXPECT_TRUE(s.unit_d.empty());
        EXPECT_FALSE(s.sdef.has_value());
        EXPECT_EQ(s.city_count, 0);
        EXPECT_EQ(s.unit_blocks, 0);
        EXPECT_EQ(s.unit_slots, 0);
        EXPECT_EQ(s.stream.file, nullptr);
        // The sink survives the release. It belongs to the state's setup, not to the loaded data,
        // and later loads still report to it.
        EXPECT_EQ(s.sink, &r.sink);
    }
    // The same state loads again as if new: the first name takes slot 0 again.
    ASSERT_FALSE(load_scenario(r.state, path).failed());
    // Ost is the first name read. Had the release left old names in the table, it would be given a
    // later slot than 0.
    EXPECT_EQ(r.state.city_d[0].name, 0);
    EXPECT_EQ(get_name(r.state.name_table, 0), "Ost");
}

TEST(varn_load, release_after_a_failed_load) {
    Reader r;
    // This load fails before any data is read, and the two releases after it must cope with a
    // state that has nothing to free.
    EXPECT_TRUE(load_map(r.state, "absent").failed());
    varn_release(r.state);
    varn_release(r.state);
    VarnScenarioDesc s = small_scenario();
    // The state from the failed map load is used again here, now for a scenario that fails late
    // instead of at once.
    VarnContainer c = varn_scenario_container(s);
    c.chunks.back().data.resize(100);  // units cut short, after the map was loaded
    EXPECT_TRUE(load_scenario(r.state, r.put("f", c.bytes())).failed());
    // A failed load does not undo the chunks it had already read. The caller has to release the
    // state to get rid of the partial map and its names.
    EXPECT_FALSE(r.state.map_i.empty());
    varn_release(r.state);
    EXPECT_TRUE(r.state.map_i.empty());
    EXPECT_TRUE(r.state.name_table.slots.empty());
}

// The mask is a property of the stream, set before loading, and it has to match the one the file's
// chunks were packed with.
TEST(varn_load, scramble_mask_given_at_run_time) {
    // XOR with a nonzero value always changes the byte, so this mask differs from kVarnMask
    // whatever that constant is.
    const auto other = static_cast<std::uint8_t>(test_support::kVarnMask ^ 0x33);
    const std::string bytes = varn_scenario_file(small_scenario(), {true, other});
    {
        Reader r;
        // Must be set before the load, since the chunks are unscrambled as they are read.
        r.state.stream.scramble_mask = other;
        ASSERT_FALSE(load_scenario(r.state, r.put("f", bytes)).failed());
        // Guards the index 1 on the next line, which would otherwise read past the end if too few
        // cities were loaded.
        ASSERT_GE(r.state.city_d.size(), 2u);
        EXPECT_EQ(get_name(r.state.name_table, r.state.city_d[1].name), "West");
        // A release keeps the mask for the next load.
        varn_release(r.state);
        // The bytes are still stored under "f" in the reader's files, so no second put is needed.
        // Success shows that the mask was kept, since this file does not load under the default
        // one.
        EXPECT_FALSE(load_scenario(r.state, "f").failed());
    }
    {
        Reader r;
        // This reader keeps its default mask, so the same bytes that loaded above must be refused.
        EXPECT_TRUE(load_scenario(r.state, r.put("f", bytes)).failed());
    }
}

TEST(varn_load, truncated_files_fail_cleanly) {
    const std::string scenario =
        varn_scenario_file(small_scenario(), {true, test_support::kVarnMask, 9});
    const std::string map = varn_map_file(small_scenario().map, {true});
    // Tries every proper prefix, from the empty file to one byte short of the full size. The full
    // length is left out because it loads.
    for (std::size_t length = 0; length < scenario.size(); ++length) {
        Reader r;
        const std::string path = r.put("f", scenario.substr(0, length));
        const VarnLoadFailure failure = load_scenario(r.state, path);
        ASSERT_TRUE(failure.failed()) << length;
        EXPECT_TRUE(r.sink.messages.empty()) << length;
        // Even at length 0 the file exists, so the reason is bad data and not "Unable to find
        // file." No cut may be mistaken for an old or new version either.
        EXPECT_EQ(scenario_load_error_text(path, failure), error_text(path, "File data is bad."))
            << length;
        varn_release(r.state);
        EXPECT_EQ(r.files.open_count(), 0u) << length;
    }
    for (std::size_t length = 0; length < map.size(); ++length) {
        Reader r;
        // The same for map files. Here the test asks just for failure, no messages and no file
        // left open, not for a particular reason.
        EXPECT_TRUE(load_map(r.state, r.put("m", map.substr(0, length))).failed()) << length;
        EXPECT_TRUE(r.sink.messages.empty()) << length;
        varn_release(r.state);
        EXPECT_EQ(r.files.open_count(), 0u) << length;
    }
}

TEST(varn_load, files_on_disk) {
    test_support::TempDir dir;
    test_support::write_file(dir.file("war.scn"), varn_scenario_file(small_scenario(), {true}));
    test_support::RecordingSink sink;
    // With a sink alone, the state takes its default mask and file access, which reads from the
    // real disk instead of the in-memory files used elsewhere.
    VarnState state(sink);
    EXPECT_FALSE(load_scenario(state, dir.file("war.scn")).failed());
    EXPECT_EQ(state.city_count, 3);
    varn_release(state);
    // Neither a missing file, a directory nor (where the file system has named pipes) a pipe is
    // found (the pipe at once: it has no writer, and waiting for one would hang the conversion).
    std::vector<std::string> paths{dir.file("none.scn"), dir.path()};
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(dir.file("pipe.scn").c_str(), 0600), 0);
    paths.push_back(dir.file("pipe.scn"));
#endif
    // One state serves all the paths, so it is released after each failed load before the next one
    // starts.
    for (const std::string& path : paths) {
        const VarnLoadFailure failure = load_scenario(state, path);
        EXPECT_EQ(failure.what, VarnFailure::no_file) << path;
        EXPECT_EQ(scenario_load_error_text(path, failure), error_text(path, "Unable to find file."))
            << path;
        varn_release(state);
    }
}

TEST(varn_load, two_loads_on_two_threads) {
    // Each load has its own state; nothing is shared between them.
    const auto other = static_cast<std::uint8_t>(test_support::kVarnMask ^ 0x0F);
    // The two scenarios differ in the first city's name, and their files are packed with different
    // masks. If the threads shared a mask or a name table, a load could fail or give the other
    // thread's name.
    VarnScenarioDesc first = small_scenario();
    VarnScenarioDesc second = small_scenario();
    second.map.cities[0].name = "Nord";
    const std::string a = varn_scenario_file(first, {true});
    const std::string b = varn_scenario_file(second, {true, other});
    // Each thread writes just the element with its own index, and the main thread reads them after
    // both joins, so no lock is needed.
    std::string names[2];
    auto run = [&](int i) {
        for (int round = 0; round < 50; ++round) {
            Reader r;
            r.state.stream.scramble_mask = i == 0 ? test_support::kVarnMask : other;
            if (load_scenario(r.state, r.put("f", i == 0 ? a : b)).failed())
                return;
            // Copied into a string of its own before the release below empties the name table.
            names[i] = std::string(get_name(r.state.name_table, r.state.city_d[0].name));
            varn_release(r.state);
        }
    };
    std::thread t0(run, 0);
    std::thread t1(run, 1);
    t0.join();
    t1.join();
    EXPECT_EQ(names[0], "Ost");
    EXPECT_EQ(names[1], "Nord");
}

TEST(varn_load, chunk_failure_reasons) {
    // A chunk the table lists but that cannot be read is not called missing; the place is named
    // where it is known.
    const auto in_chunk = [](VarnFailure what, std::optional<std::uint64_t> offset) {
        // Puts together a failure by hand, without loading a file, so the wording can be checked
        // for combinations of cause and offset directly.
        VarnLoadFailure failure = varn_failure(what);
        failure.chunk = four_cc("CITY");
        failure.offset = offset;
        return failure;
    };
    // This reason names both the offset and the file size, so the size has to be filled in as
    // well. An offset equal to the size already counts as beyond the end: in a file of 564 bytes
    // the last byte is at 563.
    const auto beyond = [&](std::uint64_t offset, std::uint64_t file_size) {
        VarnLoadFailure failure = in_chunk(VarnFailure::chunk_beyond_end, offset);
        failure.file_size = file_size;
        return failure;
    };
    const struct {
        VarnLoadFailure failure;
        const char* reason;
    } cases[] = {
        {in_chunk(VarnFailure::missing_chunk, {}), "the CITY chunk is missing"},
        {in_chunk(VarnFailure::chunk_header_short, 71),
         "the header of the CITY chunk is cut short at byte 71"},
        {in_chunk(VarnFailure::chunk_header_short, {}),
         "the header of the CITY chunk is cut short"},
        {in_chunk(VarnFailure::chunk_unreachable, 65602),
         "the CITY chunk cannot be reached at byte 65602"},
        {beyond(4294967280, 564),
         "the CITY chunk lies beyond the end of the file (offset 4294967280, file of 564 bytes)"},
        {beyond(564, 564),
         "the CITY chunk lies beyond the end of the file (offset 564, file of 564 bytes)"},
        // The readers' and the check value's reasons stay as they were, offset or not.
        {in_chunk(VarnFailure::short_chunk, 90), "the CITY chunk is short"},
        {in_chunk(VarnFailure::check_value, 90), "the CITY chunk fails its check value"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure_reason(c.failure, false), c.reason) << c.reason;
        // Whatever the wording, all these chunk failures share one status code.
        EXPECT_EQ(status_code(c.failure), LOAD_ERR_DATA) << c.reason;
    }
}

TEST(varn_load, masks_reading_a_chunk_are_those_its_reader_reads_it_with) {
    // For each chunk as the first packed one of a file, whole, with bytes after it, damaged or
    // with bytes changed at random: the masks the search finds are exactly those under which the
    // chunk's reader, run on the file, reads the chunk and agrees with its check value.
    std::mt19937 random(3);
    for (const VarnFileKind kind : {VarnFileKind::map, VarnFileKind::scenario}) {
        const std::span<const VarnChunkHandler> chunks = varn_chunks(kind);
        // Every handler's chunk takes its turn as the one under test. Those before it must be
        // readable, because chunks are read in order and the search starts from the state they
        // leave.
        for (std::size_t index = 0; index < chunks.size(); ++index) {
            const std::string id(chunks[index].id);
            // Variant 0 is the whole chunk, 1 has bytes appended, 2 has one bit flipped in its
            // last byte, 3 loses its second half, and 4 to 7 overwrite one to four random
            // positions.
            for (int variant = 0; variant < 8; ++variant) {
                VarnContainer c = kind == VarnFileKind::map
                                      ? test_support::varn_map_container(small_scenario().map)
                                      : varn_scenario_container(small_scenario());
                c.magic = kind == VarnFileKind::map ? "TMAP" : "TSCN";
                // A reference into the container, so the edits below change what c.bytes() writes.
                std::string& data = c.chunk(id).data;
                data = test_support::varn_packed_chunk(id, data, 0x17, 1 + variant * 17).data;
                // The data was packed by hand above, so the chunk's mode has to be set to match.
                // The other chunks keep the form the builder gave them.
                c.chunk(id).mode = 2;
                if (variant == 1)
                    data += "after";
                if (variant == 2)
                    data.back() = static_cast<char>(data.back() ^ 0x01);
                if (variant == 3)
                    data.resize(data.size() / 2);
                // Variant 4 makes one change and variant 7 makes four. A position may be drawn
                // twice or receive its old value, so these are upper limits.
                for (int flips = variant >= 4 ? variant - 3 : 0; flips > 0; --flips)
                    data[random() % data.size()] = static_cast<char>(random());
                const std::string bytes = c.bytes();
                const std::string label = id + " variant " + std::to_string(variant);

                ScrambleMasks readers;
                // Finds the expected set the slow way: for each mask a new state opens the file
                // and runs the real readers, so nothing carries over between attempts.
                for (unsigned mask = 0; mask < kScrambleMasks; ++mask) {
                    Reader r;
                    r.state.stream.scramble_mask = static_cast<std::uint8_t>(mask);
                    r.state.stream.file =
                        open_chunk_file(r.files, r.put("f", bytes), four_cc(c.magic), 1, 1).file;
                    ASSERT_TRUE(r.state.stream.file) << label;
                    // Reads up to and including the chunk under test and stops there, so later
                    // chunks have no influence on whether the mask counts.
                    if (!read_varn_chunks(r.state, chunks.first(index + 1), kind).failed())
                        readers.set(mask);
                }
                Reader r;
                r.state.stream.file =
                    open_chunk_file(r.files, r.put("f", bytes), four_cc(c.magic), 1, 1).file;
                // Reads just the chunks before the one under test, leaving the state as the search
                // needs to find it.
                ASSERT_FALSE(read_varn_chunks(r.state, chunks.first(index), kind).failed())
                    << label;
                // Compares whole sets, so a mask the search misses and one it wrongly adds both
                // show up. For a damaged chunk the expected set may well be empty.
                EXPECT_EQ(masks_reading_chunk(r.state, "f", kind, four_cc(id)), readers) << label;
                // In these two variants the packed data is intact, so the mask it was packed with
                // must be among the readers. The damaged variants give no such guarantee.
                if (variant == 0 || variant == 1) {
                    EXPECT_TRUE(readers.test(0x17)) << label;
                }
            }
        }
    }
}
