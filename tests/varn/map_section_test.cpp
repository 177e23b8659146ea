// The map section: map header, icons, body labels, cities and names, the coastal rule, and the
// section's errors.
#include "varn/map_section.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "memory_files.h"
#include "support/varn_builder.h"
#include "varn/varn_load.h"

using test_support::kVarnWater;
using test_support::varn_city;
using test_support::varn_city_data;
using test_support::varn_loc;
using test_support::varn_map_container;
using test_support::varn_map_file;
using test_support::varn_mapd_data;
using test_support::VarnChunk;
using test_support::VarnCityDesc;
using test_support::VarnContainer;
using test_support::VarnMapDesc;
using test_support::VarnPacker;
using test_support::VarnPacking;
using varn_test::Reader;

namespace {

// Opens a map file's bytes and reads its map chunks as the kind says; the failed chunk's status
// code, or 0.
std::int16_t load(Reader& r, const std::string& bytes, VarnFileKind kind = VarnFileKind::map) {
    r.put("f", bytes);
    ChunkFileOpen opened = open_chunk_file(r.files, "f", four_cc("TMAP"), 1, 1);
    // A failed open is reported but does not stop the function, since gtest's ASSERT macros need a
    // function that returns void. The moved file would then be used as it is.
    EXPECT_FALSE(opened.failure.failed());
    r.state.stream.file = std::move(opened.file);
    // The chunk list is the map's whatever kind says. With VarnFileKind::scenario the same map
    // chunks are read, but the cities' owners are kept, so one set of bytes can test both ways of
    // loading.
    return status_code(read_varn_chunks(r.state, varn_chunks(VarnFileKind::map), kind));
}

// A 5 x 4 map with three cities, for the tests that need a full section. Alba has a name, an owner
// and production 1. The second city has no name and production 14, which is nothing built. Caer
// has the largest e_value a byte holds and builds a ship. The expected values in the tests below
// are these numbers, so a change here must be made there too.
VarnMapDesc three_cities() {
    VarnMapDesc m;
    m.width = 5;
    m.height = 4;
    m.wrap = 1;
    m.land_cells = 17;
    m.first_col = 1;
    m.last_col = 3;
    // The south-east corner is the map's one water cell. It lies directly south of Caer at (4, 2),
    // and without it the coastal rule would turn Caer's production 4 into 14.
    m.set_icon(4, 3, kVarnWater);
    m.add_city(varn_city(varn_loc(1, 1), "Alba", 40, 1, 2));
    m.add_city(varn_city(varn_loc(3, 2), std::nullopt, 7, 14, 6));
    m.add_city(varn_city(varn_loc(4, 2), "Caer", 255, 4, 5));
    return m;
}

}  // namespace

TEST(varn_map_section, loads_header_icons_cities_and_names) {
    const VarnPacking packings[] = {{false}, {true}, {true, test_support::kVarnMask, 3}};
    for (const VarnPacking& packing : packings) {
        Reader r;
        ASSERT_EQ(load(r, varn_map_file(three_cities(), packing), VarnFileKind::scenario), 0);
        const VarnState& s = r.state;
        EXPECT_EQ(s.mapa.width, 5);
        EXPECT_EQ(s.mapa.height, 4);
        EXPECT_EQ(s.mapa.size, 20);
        EXPECT_EQ(s.mapa.wrap, 1);
        EXPECT_EQ(s.mapa.land_cells, 17);
        EXPECT_EQ(s.mapa.first_col, 1);
        EXPECT_EQ(s.mapa.last_col, 3);
        EXPECT_EQ(s.mapa.has_map_c, 0);
        ASSERT_EQ(s.map_i.size(), 20u);
        // Cells run row by row, so (1, 1) on a map 5 wide is cell 1 * 5 + 1 = 6.
        EXPECT_EQ(s.map_i[LOC2MAP(varn_loc(1, 1), 5)], test_support::kVarnCityIcon);
        // Cell 19 is (4, 3), because 3 * 5 + 4 = 19: the water set in three_cities.
        EXPECT_EQ(s.map_i[19], kVarnWater);
        EXPECT_EQ(s.map_i[0], 0);
        EXPECT_EQ(s.map_spare.size(), 20u);
        EXPECT_FALSE(s.map_c.has_value());

        ASSERT_EQ(s.city_count, 3);
        // Stops the test on a wrong count, as the lines below index city_d directly.
        ASSERT_EQ(s.city_d.size(), 3u);
        EXPECT_EQ(s.city_d[0].loc, varn_loc(1, 1));
        EXPECT_EQ(get_name(s.name_table, s.city_d[0].name), "Alba");
        EXPECT_EQ(s.city_d[0].e_value, 40);
        EXPECT_EQ(s.city_d[0].production, 1);
        EXPECT_EQ(s.city_d[0].owner, 2);
        // A city stored without a name takes no slot in the name table. It keeps NO_NAME and not
        // the number of an empty text.
        EXPECT_EQ(s.city_d[1].name, NO_NAME);
        EXPECT_EQ(s.city_d[1].owner, 6);
        EXPECT_EQ(get_name(s.name_table, s.city_d[2].name), "Caer");
        EXPECT_EQ(s.city_d[2].e_value, 255);
        EXPECT_EQ(s.city_d[2].production, 4);  // a Destroyer next to water
        EXPECT_EQ(s.city_d[2].owner, 5);
        EXPECT_TRUE(r.sink.messages.empty());
    }
}

// The bytes hold owners 2, 6 and 5, as in the scenario load above. Read as a map file they must
// come out as NO_OWNER.
TEST(varn_map_section, map_file_cities_have_no_owner) {
    Reader r;
    ASSERT_EQ(load(r, varn_map_file(three_cities()), VarnFileKind::map), 0);
    for (const VarnCity& c : r.state.city_d)
        EXPECT_EQ(c.owner, NO_OWNER);
}

TEST(varn_map_section, name_bytes) {
    const struct {
        const char* name;
        // The name's bytes as they go into the file, without the length byte. Texts with zero
        // bytes inside are built with an explicit length, since a plain literal would end at the
        // first zero.
        std::optional<std::string> stored;
        // A null pointer stands for the 255-byte text, which is built in the loop.
        const char* expected;
    } cases[] = {
        {"with its zero byte", std::string("Ys\0", 3), "Ys"},
        {"without a zero byte", std::string("Ys"), "Ys"},
        {"text ends at the first zero", std::string("Ys\0Is\0", 6), "Ys"},
        {"only a zero byte", std::string(1, '\0'), ""},
        {"255 bytes", std::string(255, 'n'), nullptr},
    };
    for (const auto& c : cases) {
        VarnMapDesc m;
        // Made without a name first; the raw bytes are then set directly, so that the case decides
        // whether a zero byte ends them.
        VarnCityDesc city = varn_city(varn_loc(0, 0), std::nullopt);
        city.name_bytes = c.stored;
        m.add_city(city);
        Reader r;
        ASSERT_EQ(load(r, varn_map_file(m)), 0) << c.name;
        const std::string expected = c.expected ? c.expected : std::string(255, 'n');
        EXPECT_EQ(get_name(r.state.name_table, r.state.city_d[0].name), expected) << c.name;
        // A name whose text is empty is still a name: a single zero byte gives "" in a slot of its
        // own, unlike a city with no name bytes.
        EXPECT_NE(r.state.city_d[0].name, NO_NAME) << c.name;
    }
}

TEST(varn_map_section, body_labels_are_kept_when_stored) {
    VarnMapDesc m;
    m.width = 3;
    m.height = 2;
    m.has_map_c = 1;
    m.bodies = {1, 2, 3, 4, 5, 6};
    for (bool packed : {false, true}) {
        Reader r;
        ASSERT_EQ(load(r, varn_map_file(m, {packed})), 0);
        ASSERT_TRUE(r.state.map_c.has_value());
        EXPECT_EQ(*r.state.map_c, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    }
}

// A city that builds a ship, production 3 to 8 in these cases, needs water in one of the eight
// cells around it; otherwise its production becomes 14, nothing built. A map that stores body
// labels skips the rule. Columns wrap around the map and rows do not.
TEST(varn_map_section, coastal_rule) {
    // A 40 x 5 map of plain land; each case adds water and a city that builds something.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> water;
        // The city's place, which may lie outside the map. Column 45 of 40 counts as column 5, so
        // water at (6, 3) is its south-east neighbour. Column 79 counts as 39, and its eastern
        // neighbour is column 0.
        int x, y;
        std::uint8_t production;
        std::uint8_t has_map_c;
        // The production after loading: the stored one if the rule leaves it alone, or 14.
        std::uint8_t expected;
    };
    // The row cases put water where a wrapped row would find it. For a city in row 0 the water is
    // in row 4, and for one in row 4 it is in row 0, so a rule that wrapped rows would keep
    // production 7. A city in row 5 still has row 4 as a neighbour, while one in row 6 reaches
    // rows 5 to 7, none of which exist.
    const Case cases[] = {
        {"inland Transport", {}, 5, 2, 3, 0, 14},
        {"inland Transport with body labels", {}, 5, 2, 3, 1, 3},
        {"water to the north-east", {{6, 1}}, 5, 2, 3, 0, 3},
        {"water to the west", {{4, 2}}, 5, 2, 8, 0, 8},
        {"water two cells away", {{7, 2}}, 5, 2, 4, 0, 14},
        {"column 0 sees column 39", {{39, 3}}, 0, 2, 5, 0, 5},
        {"column 39 sees column 0", {{0, 1}}, 39, 2, 6, 0, 6},
        {"row 0: nothing above the map", {{5, 4}}, 5, 0, 7, 0, 14},
        {"last row: nothing below the map", {{5, 0}}, 5, 4, 7, 0, 14},
        {"last row with water above", {{4, 3}}, 5, 4, 7, 0, 7},
        {"Army inland", {}, 5, 2, 1, 0, 1},
        {"Fighter inland", {}, 5, 2, 2, 0, 2},
        {"Infantry inland", {}, 5, 2, 9, 0, 9},
        {"nothing built", {}, 5, 2, 14, 0, 14},
        {"production above 14 is no ship", {}, 5, 2, 200, 0, 200},
        {"water on the city's own cell", {{5, 2}}, 5, 2, 3, 0, 14},
        {"column past the map wraps into it", {{6, 3}}, 45, 2, 3, 0, 3},
        {"last column past the map sees column 0", {{0, 2}}, 79, 2, 3, 0, 3},
        {"row just past the map sees the last row", {{5, 4}}, 5, 5, 3, 0, 3},
        // Two rows past: nothing in the map is a neighbour, not even the rows it would reach if
        // rows wrapped (row 6 of 5 would be row 1).
        {"row further past the map has no neighbour",
         {{5, 0}, {5, 1}, {5, 2}, {4, 4}},
         5,
         6,
         3,
         0,
         14},
    };
    for (const Case& c : cases) {
        VarnMapDesc m;
        m.width = 40;
        m.height = 5;
        m.wrap = 0;  // the column wraps whatever the map says
        m.has_map_c = c.has_map_c;
        for (auto [x, y] : c.water)
            m.set_icon(x, y, kVarnWater);
        m.add_city(varn_city(varn_loc(c.x, c.y), "C", 0, c.production));
        Reader r;
        ASSERT_EQ(load(r, varn_map_file(m)), 0) << c.name;
        EXPECT_EQ(r.state.city_d[0].production, c.expected) << c.name;
    }
}

// With width 0 there is no column to wrap into, so the neighbour search must not take a remainder
// by the width. The Transport counts as inland and becomes 14.
TEST(varn_map_section, coastal_rule_on_a_map_without_columns) {
    VarnMapDesc m;
    m.width = 0;
    m.height = 3;
    // The list is set directly because the map has no cell at the city's place.
    m.cities = {varn_city(varn_loc(0, 1), "C", 0, 3)};
    Reader r;
    ASSERT_EQ(load(r, varn_map_file(m)), 0);
    EXPECT_EQ(r.state.city_d[0].production, 14);
    // A map of no cells has size 0, which draws the warning.
    EXPECT_EQ(r.sink.checks(), std::vector<std::string>{"mapa.size"});
}

TEST(varn_map_section, size_0_warns_and_goes_on) {
    VarnMapDesc m;
    m.width = 0;
    m.height = 0;
    m.cities = {varn_city(varn_loc(2, 2), "Nowhere", 0, 1)};
    Reader r;
    ASSERT_EQ(load(r, varn_map_file(m)), 0);
    ASSERT_EQ(r.sink.messages.size(), 1u);
    EXPECT_TRUE(r.sink.messages[0].is_warning);
    EXPECT_EQ(r.sink.messages[0].check, "mapa.size");
    EXPECT_EQ(r.sink.messages[0].file, "VARNMapStuff");
    // File and line are part of the expected message and are compared as fixed values, so the
    // loader must go on reporting exactly these.
    EXPECT_EQ(r.sink.messages[0].line, 1392);
    EXPECT_TRUE(r.state.map_i.empty());
    // The city chunk is still read after the warning, though the map has no cells.
    EXPECT_EQ(r.state.city_count, 1);
}

// For a 4 x 3 map the size must be 12. Both 11 and 13 are refused without a warning. A size of 0
// first draws the warning and is then refused as well, while a 0 x 0 map passes because its size
// does match.
TEST(varn_map_section, size_must_be_width_times_height) {
    const struct {
        const char* name;
        std::uint16_t size;
        std::vector<std::string> warnings;
    } cases[] = {
        {"smaller", 11, {}},
        {"larger", 13, {}},
        {"0 for a 4 x 3 map", 0, {"mapa.size"}},
    };
    for (const auto& c : cases) {
        VarnMapDesc m;
        m.width = 4;
        m.height = 3;
        m.size = c.size;
        Reader r;
        EXPECT_EQ(load(r, varn_map_file(m)), LOAD_ERR_DATA) << c.name;
        EXPECT_EQ(r.sink.checks(), c.warnings) << c.name;
        // The refusal comes before any icons are stored.
        EXPECT_TRUE(r.state.map_i.empty()) << c.name;
    }
}

TEST(varn_map_section, no_cities) {
    VarnMapDesc m;
    for (bool packed : {false, true}) {
        // Packed, the two count bytes take one packet header, two literal bytes and two bytes of
        // check value: 1 + 2 + 2 = 5. Plain, there is no check value and the count stands alone.
        VarnContainer c = varn_map_container(m, {packed});
        // The check value (or the end of the chunk) follows the count directly: packed, one
        // literal packet of the two bytes.
        EXPECT_EQ(c.chunk("CITY").data.size(), packed ? 5u : 2u);
        Reader r;
        ASSERT_EQ(load(r, c.bytes()), 0);
        EXPECT_EQ(r.state.city_count, 0);
        EXPECT_TRUE(r.state.city_d.empty());
        EXPECT_TRUE(r.state.name_table.slots.empty());
    }
}

TEST(varn_map_section, section_errors) {
    const VarnMapDesc map = three_cities();
    const std::string city = varn_city_data(map);
    const std::string mapd = varn_mapd_data(map);
    // Builds a fresh packed container for each case, so one case's change cannot reach the next.
    // It has to be packed for the check value cases: the last byte of such a chunk belongs to its
    // check value, so flipping a bit there leaves the records whole and fails at the end of the
    // chunk.
    auto with = [&](auto change) {
        VarnContainer c = varn_map_container(map, {true});
        change(c);
        return c.bytes();
    };
    // Puts a plain chunk in place of a packed one. Plain reads run on past a chunk's data into
    // what follows, which is why the short map header case also cuts the file off right after its
    // 11 bytes.
    auto with_chunk = [&](const char* id, std::string data) {
        return with(
            [&](VarnContainer& c) { c.chunk(id) = test_support::varn_plain_chunk(id, data); });
    };
    // The count is a signed 16-bit number, low byte first. Three cities are stored as 03 00; with
    // 0x80 in the high byte the count reads as 0x8003, which is -32765. This gives
    // LOAD_ERR_MEMORY, not LOAD_ERR_DATA.
    auto negative_count = city;
    negative_count[1] = '\x80';
    // The bytes FF 7F make 32767, the largest count, with three cities behind it.
    auto many_cities = city;
    many_cities[0] = '\xFF';
    many_cities[1] = '\x7F';
    const struct {
        const char* name;
        std::string bytes;
        std::int16_t result;
    } cases[] = {
        {"no MAPD", with([](VarnContainer& c) {
             c.chunks[0].id = "MAPX";
             c.table.reset();
         }),
         LOAD_ERR_DATA},
        {"no CITY", with([](VarnContainer& c) { c.chunks.pop_back(); }), LOAD_ERR_DATA},
        {"map header short", with_chunk("MAPD", mapd.substr(0, 11)).substr(0, 26 + 24 + 12 + 11),
         LOAD_ERR_DATA},
        {"MAPD check value wrong", with([](VarnContainer& c) { c.chunks[0].data.back() ^= 1; }),
         LOAD_ERR_DATA},
        {"CITY check value wrong", with([](VarnContainer& c) { c.chunks[1].data.back() ^= 1; }),
         LOAD_ERR_DATA},
        {"city count negative", with_chunk("CITY", negative_count), LOAD_ERR_MEMORY},
        {"more cities than the chunk holds", with_chunk("CITY", many_cities), LOAD_ERR_DATA},
        {"plain names cut short", with_chunk("CITY", city.substr(0, city.size() - 2)),
         LOAD_ERR_DATA},
        {"packed names cut short", with([](VarnContainer& c) {
             // Keeps the count (2 bytes), the three city records (3 * 16 = 48) and 3 bytes of
             // names, so the data ends inside the first name, after its length byte and two
             // letters.
             c.chunks[1] = test_support::varn_packed_chunk(
                 "CITY", varn_city_data(three_cities()).substr(0, 2 + 48 + 3));
         }),
         LOAD_ERR_DATA},
    };
    for (const auto& c : cases) {
        Reader r;
        EXPECT_EQ(load(r, c.bytes), c.result) << c.name;
    }
}

// At 16 bytes a record, 32767 cities need 524,272 bytes and the chunk holds one record. The count
// must be refused before room is made: a table sized first and then read short would leave city_d
// filled.
TEST(varn_map_section, refused_city_table_is_not_allocated) {
    VarnMapDesc m;
    m.city_count = 32767;
    m.cities = {varn_city(varn_loc(1, 1), "Only", 0, 1)};
    Reader r;
    EXPECT_EQ(load(r, varn_map_file(m)), LOAD_ERR_DATA);
    EXPECT_TRUE(r.state.city_d.empty());
}

TEST(varn_map_section, icon_types) {
    // The ranges include both ends and follow one another without a gap from 0 to 255, so each
    // value of an icon byte is checked.
    const struct {
        int first, last;
        std::uint8_t type;
    } ranges[] = {
        {0, 1, 2},
        {2, 33, WATER},
        {34, 65, 3},
        {66, 97, 6},
        {98, 129, 4},
        {130, 161, 5},
        {162, 163, CITY},
        {164, 179, 7},
        {180, 187, CITY},
        {188, 193, 7},
        {194, 195, CITY},
        // Past the table of 196 icons: plain land.
        {196, 255, 2},
    };
    for (const auto& r : ranges) {
        // The counter is an int because a byte would go from 255 back to 0 and the last range
        // would never end.
        for (int icon = r.first; icon <= r.last; ++icon) {
            EXPECT_EQ(icon_type(static_cast<std::uint8_t>(icon)), r.type) << icon;
        }
    }
}

TEST(varn_map_section, names_read_alike_wherever_packets_and_read_ahead_end) {
    // Each name's text ends at its first zero byte, and the bytes after the last name come back
    // as stored, whether a packet or the container's read-ahead ends before, in or just after a
    // length byte.
    struct Expected {
        bool present;
        std::string text;
    };
    std::string stored;
    std::vector<Expected> names;
    // Appends a name as the file stores it, a length byte and then the bytes, and notes what
    // reading it should give. Length 0 means no name, so present depends on the stored bytes and
    // not on the text: a lone zero byte is a name with empty text. The bytes must number at most
    // 255 to fit the length byte.
    auto add = [&](const std::string& bytes, const std::string& text) {
        stored += static_cast<char>(bytes.size());
        stored += bytes;
        names.push_back({!bytes.empty(), text});
    };
    for (int i = 0; i < 3000; ++i) {
        const std::string text = "Name " + std::to_string(i);
        // From 1 to 255 bytes long, never 0, which would turn this form into a name that is
        // absent. For i = 508 it is 1 + 253 = 254 bytes.
        const std::string long_text(static_cast<std::size_t>(1 + i % 255), 'n');
        const std::string zero(1, '\0');
        const int form = i % 6;
        if (form == 0)
            add(text + zero, text);
        if (form == 1)
            add(text, text);
        if (form == 2)
            add("", "");
        // Starts with a zero byte, so the name is present and its text is empty, but the bytes
        // after the zero must still be passed over to reach the next length byte.
        if (form == 3)
            add(zero + text, "");
        if (form == 4)
            add(long_text, long_text);
        if (form == 5)
            add(text + zero + text, text);
    }
    const std::string tail = "tail";
    stored += tail;
    ASSERT_GT(stored.size(), std::size_t{64} << 10);  // past the read-ahead twice and more

    // The packet size sets where packets end. At 1 byte each length byte has a packet to itself;
    // at 7 and 128 the ends fall at changing places within the names.
    const struct {
        const char* name;
        std::uint8_t mode;
        int max_packet;
    } cases[] = {
        {"plain", 0, 0},
        {"packets of 1 byte", kPackedMode, 1},
        {"packets of 2 bytes", kPackedMode, 2},
        {"packets of 7 bytes", kPackedMode, 7},
        {"packets of 128 bytes", kPackedMode, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VarnContainer container;
        container.chunks = {c.mode == 0
                                ? VarnChunk{"DATA", 0, 0, stored}
                                : VarnChunk{"DATA", 0, kPackedMode,
                                            VarnPacker().data(stored, c.max_packet).finish()}};
        Reader r;
        r.put("f", container.bytes());
        r.state.stream.file = open_chunk_file(r.files, "f", four_cc("TSCN"), 1, 1).file;
        ChunkHeader header{four_cc("DATA"), 0, 0};
        ASSERT_FALSE(begin_chunk(r.state.stream, header).failed());
        // Room for the longest name a length byte can announce. The text is a view that may point
        // into it, so it is compared before the next read_name.
        std::array<std::uint8_t, 255> room{};
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Both results start out wrong, so a read_name that leaves one of them unset fails the
            // comparison.
            std::string_view text = "unset";
            bool present = !names[i].present;
            // Stops at the first failure, since one name read to the wrong length would put all
            // later names out of step.
            ASSERT_FALSE(read_name(r.state.stream, text, present, room).failed()) << "name " << i;
            ASSERT_EQ(present, names[i].present) << "name " << i;
            ASSERT_EQ(text, names[i].text) << "name " << i;
        }
        // Reading the four bytes of the tail shows that read_name took nothing beyond the last
        // name.
        std::array<std::uint8_t, 4> after{};
        EXPECT_EQ(read_chunk(r.state.stream, after), 0);
        EXPECT_EQ(std::string(after.begin(), after.end()), tail);
        // For the packed cases this also compares the check value, so the bytes skipped after a
        // zero must have been fed to it too.
        EXPECT_FALSE(end_chunk(r.state.stream).failed());
    }
}

TEST(varn_map_section, name_cut_short_fails_to_read) {
    // A name whose bytes end with the file fails, plain or packed, and so does one whose length
    // byte is missing.
    const struct {
        const char* name;
        std::uint8_t mode;
        // The length byte announces 5 bytes and two follow. The packed forms use packets() and not
        // finish(), so no check value follows that could be taken for more data.
        std::string stored;
    } cases[] = {
        {"plain, text short", 0, std::string("\x05Ur", 3)},
        {"packed, text short", kPackedMode, VarnPacker().literal("\x05Ur").packets()},
        {"packed, no length byte", kPackedMode, ""},
    };
    for (const auto& c : cases) {
        VarnContainer container;
        // DATA is the container's last chunk, so a read past its end meets the end of the file and
        // not another chunk's bytes.
        container.chunks = {VarnChunk{"DATA", 0, c.mode, c.stored}};
        Reader r;
        r.put("f", container.bytes());
        r.state.stream.file = open_chunk_file(r.files, "f", four_cc("TSCN"), 1, 1).file;
        ChunkHeader header{four_cc("DATA"), 0, 0};
        ASSERT_FALSE(begin_chunk(r.state.stream, header).failed()) << c.name;
        std::array<std::uint8_t, 255> room{};
        std::string_view text;
        bool present = false;
        // The failure must come from read_name itself as short_chunk, not later as a wrong check
        // value from end_chunk.
        EXPECT_EQ(read_name(r.state.stream, text, present, room).what, VarnFailure::short_chunk)
            << c.name;
    }
}
