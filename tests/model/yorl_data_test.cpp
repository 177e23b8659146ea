// The conversion model: grid, terrain letters, objects, square details, texts.
#include "model/yorl_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

ObjectDesc city(std::int32_t id, std::uint16_t x, std::uint16_t y) {
    ObjectDesc d;
    d.id = id;
    d.loc = {x, y};
    d.type = ID_CI;
    d.name = "Town";
    return d;
}

// Ids are passed zero-based, with a holder of -1 for a unit that stands free; the model stores
// both plus one.
ObjectDesc unit(std::int32_t id, std::int32_t holder, std::int32_t status) {
    ObjectDesc d;
    d.id = id;
    d.loc = {1, 1};
    d.type = ID_AR;
    d.holder = holder;
    d.status = status;
    d.owner = 2;
    d.name = "Unit";
    return d;
}

}  // namespace

TEST(yorl_data, one_based) {
    EXPECT_EQ(one_based(-1), 0);
    EXPECT_EQ(one_based(0), 1);
    EXPECT_EQ(one_based(7), 8);
    // There is no clamping at zero: -5 gives -4, while -1, the value for no holder, gives 0.
    EXPECT_EQ(one_based(-5), -4);
}

TEST(yorl_data, fresh_grid_is_question_marks) {
    YORLData m;
    m.init_grid(3, 2, 1, 0);
    EXPECT_EQ(m.row_text(0), "???");
    EXPECT_EQ(m.row_text(1), "???");
    EXPECT_EQ(m.wrap_we, 1);
    EXPECT_EQ(m.wrap_ns, 0);
}

TEST(yorl_data, no_grid_for_a_size_of_zero_or_less) {
    // {-2, -3} has a positive product of 6, so checking width times height alone would let it
    // through; each side has to be checked.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-2, -3}, {-1, 4}}) {
        YORLData m;
        m.init_grid(w, h, 0, 0);
        EXPECT_TRUE(m.grid.empty()) << w << "x" << h;
        m.add_object(city(0, 0, 0));
        EXPECT_EQ(m.cities.size(), 1u);
    }
}

// The flags of the mapping holding address, from /proc/self/smaps ("" when not found).
std::string mapping_flags(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    // In smaps a mapping starts with a header line such as 7f00-7f20 and its attribute lines
    // follow, so inside keeps the answer of the last header until the next one.
    while (std::getline(smaps, line)) {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        // An attribute line can start with a hex digit, as Anonymous does, so the dash and the
        // second number are required too before a line counts as a header.
        if (range >> std::hex >> begin >> dash >> end && dash == '-') {
            inside = begin <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return "";
}

TEST(yorl_data, a_large_grid_asks_for_huge_pages) {
#ifdef _WIN32
    GTEST_SKIP() << "no hint is given on Windows, whose large pages need a privilege that a "
                    "converter does not have";
#endif
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "no huge pages on this system";
    YORLData m;
    // One byte a square makes 16,000,000 bytes, so an address 4 MiB (4,194,304 bytes) in lies well
    // within the grid.
    m.init_grid(4000, 4000, 0, 0);
    // A huge page inside the grid, whatever the grid's alignment.
    const char* inside = m.grid.data() + (std::size_t{4} << 20);
    // The kernel lists hg for a mapping advised to use huge pages; the leading space makes the
    // match begin at the start of a flag.
    EXPECT_NE(mapping_flags(inside).find(" hg"), std::string::npos) << mapping_flags(inside);
    EXPECT_EQ(m.row_text(3999), std::string(4000, '?'));
}

TEST(yorl_data, terrain_codes_compare_all_sixteen_bits) {
    // 0x0143 has the low byte of 'C' (0x43), so a comparison cut to eight bits would return 'L'
    // for it. 'L' itself is a result letter and not a code, hence its '?'.
    const struct {
        std::uint16_t code;
        char letter;
    } cases[] = {{'C', 'L'}, {'D', 'R'},    {'E', 'E'}, {'K', 'K'}, {'M', 'M'}, {'N', 'W'},
                 {'P', 'P'}, {'S', 'S'},    {'f', 'F'}, {'h', 'H'}, {'r', 'V'}, {'s', 'A'},
                 {'c', '?'}, {0x0143, '?'}, {0, '?'},   {'L', '?'}};
    for (const auto& c : cases)
        EXPECT_EQ(terrain_letter(c.code), c.letter) << c.code;
}

TEST(yorl_data, city_marks_its_square) {
    YORLData m;
    m.init_grid(3, 2, 0, 0);
    m.add_object(city(0, 2, 1));
    EXPECT_EQ(m.row_text(0), "???");
    EXPECT_EQ(m.row_text(1), "??C");
}

TEST(yorl_data, city_fields_and_counts) {
    YORLData m;
    m.init_grid(4, 4, 0, 0);
    ObjectDesc d = city(4, 1, 2);
    d.owner = -7;
    d.important = true;
    d.capital = true;
    d.e_value = 55;
    d.city_unit_code = ID_DD;
    m.add_object(d);
    m.add_object(city(9, 1, 2));  // a second city on the same square
    ASSERT_EQ(m.cities.size(), 2u);
    const CityRecord& c = m.cities[0];
    EXPECT_EQ(c.gid, 5);
    EXPECT_EQ(c.owner, -1);
    EXPECT_EQ(c.important, 1);
    EXPECT_EQ(c.capital, 1);
    EXPECT_EQ(c.p_flag, 0);
    EXPECT_EQ(c.e_value, 55);
    EXPECT_EQ(c.unit_text, "DE");
    EXPECT_EQ(m.cities[1].unit_text, "NE");
    EXPECT_EQ(m.city_count, 2);
    EXPECT_EQ(m.important_count, 1);
    EXPECT_EQ(m.next_id, 10u);
}

TEST(yorl_data, city_outside_the_grid_is_listed_but_marks_nothing) {
    YORLData m;
    m.init_grid(2, 2, 0, 0);
    // Unchecked, x = 2 in a grid 2 wide would give index 0 * 2 + 2 = 2 and mark square (0, 1) in
    // the next row; y = 2 would give index 4, past the last of the 4 squares.
    m.add_object(city(0, 2, 0));
    m.add_object(city(1, 0, 2));
    EXPECT_EQ(m.cities.size(), 2u);
    EXPECT_EQ(std::string(m.grid.begin(), m.grid.end()), "????");
}

TEST(yorl_data, skipped_types_still_raise_next_id) {
    YORLData m;
    m.init_grid(2, 2, 0, 0);
    ObjectDesc d = unit(41, -1, 0);
    d.type = ID_FG;
    m.add_object(d);
    d.type = ID_SP;
    d.id = 3;
    // Id 3 would ask for 4, below the 42 already reached through id 41, so next_id stays where it
    // is.
    m.add_object(d);
    EXPECT_EQ(m.next_id, 42u);
    EXPECT_TRUE(m.free_units.empty());
    EXPECT_TRUE(m.held_units.empty());
    EXPECT_TRUE(m.cities.empty());
}

TEST(yorl_data, next_id_compares_unsigned) {
    YORLData m;
    m.add_object(unit(5, -1, 0));
    EXPECT_EQ(m.next_id, 6u);
    m.add_object(unit(-2, -1, 0));  // 0xFFFFFFFE as unsigned is not below 6
    // This is 0xFFFFFFFE + 1; a signed comparison would take -2 as below 6 and leave next_id at 6.
    EXPECT_EQ(m.next_id, 0xFFFFFFFFu);
}

TEST(yorl_data, units_go_to_free_or_held_with_status_letters) {
    // The holder alone picks the list: -1 is free, while 0 is a real holder with gid 1. Status 0
    // gives O and 4 gives U; the others here give L, and of those just 2 sets l_value.
    const struct {
        std::int32_t holder, status;
        bool held;
        std::int32_t holder_gid;
        const char* letter;
        std::int32_t l_value;
    } cases[] = {
        {-1, 0, false, 0, "O", 0}, {7, 4, true, 8, "U", 0},    {-1, 2, false, 0, "L", 1},
        {0, 3, true, 1, "L", 0},   {-1, -9, false, 0, "L", 0},
    };
    for (const auto& c : cases) {
        YORLData m;
        m.add_object(unit(3, c.holder, c.status));
        const auto& list = c.held ? m.held_units : m.free_units;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ((c.held ? m.free_units : m.held_units).size(), 0u);
        EXPECT_EQ(list[0].holder_gid, c.holder_gid);
        EXPECT_EQ(list[0].status_letter, c.letter);
        EXPECT_EQ(list[0].l_value, c.l_value);
        EXPECT_EQ(list[0].gid, 4);
        EXPECT_EQ(list[0].owner, 2);
        EXPECT_EQ(list[0].type_text, "AR");
    }
}

TEST(yorl_data, names_are_copied_and_cut_to_their_fields) {
    YORLData m;
    m.init_grid(1, 1, 0, 0);
    const std::string long_name(500, 'n');
    ObjectDesc c = city(0, 0, 0);
    c.name = long_name;
    m.add_object(c);
    ObjectDesc u = unit(1, -1, 0);
    u.name = long_name;
    m.add_object(u);
    EXPECT_EQ(m.cities[0].name.size(), kCityNameMax);
    EXPECT_EQ(m.free_units[0].name.size(), kUnitNameMax);

    // The length of 5 is passed because a std::string built from the literal alone would already
    // end at the zero byte, leaving the model nothing to cut.
    const std::string with_zero("ab\0cd", 5);
    u.name = with_zero;
    m.add_object(u);
    EXPECT_EQ(m.free_units[1].name, "ab");
}

TEST(yorl_data, square_details_merge_per_square_in_order_of_first_mention) {
    YORLData m;
    m.set_road({3, 4});
    m.set_wasteland({1, 1});
    m.set_mine({3, 4});
    m.set_resource(5, {3, 4});
    m.set_resource(9, {3, 4});
    // (4, 3) is (3, 4) with its coordinates swapped and has to get a detail of its own.
    m.set_resource(2, {4, 3});
    ASSERT_EQ(m.square_details().size(), 3u);
    const SquareDetail& a = m.square_details()[0];
    EXPECT_EQ(a.x, 3);
    EXPECT_EQ(a.y, 4);
    EXPECT_EQ(a.road, 1);
    EXPECT_EQ(a.mine, 1);
    EXPECT_EQ(a.resource, 9);
    EXPECT_EQ(a.wasteland, 0);
    EXPECT_EQ(m.square_details()[1].wasteland, 1);
    EXPECT_EQ(m.square_details()[1].road, 0);
    EXPECT_EQ(m.square_details()[2].x, 4);
    EXPECT_EQ(m.square_details()[2].resource, 2);
}

TEST(yorl_data, mentions_of_known_squares_take_no_memory) {
    YORLData m;
    for (int i = 0; i < 100'000; ++i) {
        m.set_road({7, 7});
        m.set_resource(i, {8, 7});
    }
    ASSERT_EQ(m.square_details().size(), 2u);
    // Room reserved per mention would show here as capacity for up to 200,000 details, though
    // there are just two squares.
    EXPECT_LE(m.square_details().capacity(), 2u);
    EXPECT_EQ(m.square_details()[1].resource, 99'999);
}

TEST(yorl_data, description_drops_carriage_returns_and_is_cut) {
    YORLData m;
    m.set_description("a\r\nb");
    EXPECT_EQ(m.description, "a\nb");
    m.set_description(std::string(20000, 'x') + "\r");
    EXPECT_EQ(m.description.size(), kDescriptionMax);
    // Carriage returns have to go before the cut: cutting first would keep kDescriptionMax of
    // them, lose the z and leave an empty text.
    m.set_description(std::string(kDescriptionMax, '\r') + "z");
    EXPECT_EQ(m.description, "z");
}
