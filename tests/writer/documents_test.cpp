// The map and scenario documents, byte for byte.
#include "writer/documents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// TextOut buffers what it is given, so the flush has to come before sink.bytes is read, or the
// tail of the document would be absent. The flush is checked with EXPECT because a fatal ASSERT
// cannot be used in a function that returns a value.
std::string map_document(const YORLData& model) {
    StringSink sink;
    TextOut out(sink);
    write_map_document(out, model);
    EXPECT_TRUE(out.flush());
    return sink.bytes;
}

std::string scenario_document(const YORLData& model) {
    StringSink sink;
    TextOut out(sink);
    write_scenario_document(out, model);
    EXPECT_TRUE(out.flush());
    return sink.bytes;
}

// Sets just the fields that cities and units share. The rest keep the defaults of ObjectDesc, and
// the tests rely on that: the neutral city below sets no owner and is expected not to appear among
// the owned cities.
ObjectDesc object(std::int32_t id, BasicId type, std::uint16_t x, std::uint16_t y,
                  std::string_view name) {
    ObjectDesc d;
    d.id = id;
    d.type = type;
    d.loc = {x, y};
    d.name = name;
    return d;
}

// A 3 x 2 scenario with two players, an owned capital, a neutral important city with a Latin-1
// name, a free unit and a held unit with a Latin-1 name.
YORLData sample_scenario() {
    YORLData m;
    // The third argument becomes HW and the fourth VW, so 1, 0 here is expected as HW="T" VW="F".
    m.init_grid(3, 2, 1, 0);
    // Fills the grid row by row: S C M is row 0 and f h r is row 1. The rows are expected as CLM
    // and FHC, because the two cells with a city, (0, 0) and (2, 1), show C in place of their
    // terrain, and the terrain C is written as L.
    for (int i = 0; i < 6; ++i)
        m.grid[i] = terrain_letter("SCMfhr"[i]);
    m.set_road({1, 0});
    m.set_resource(-3, {2, 1});
    m.set_mine({1, 0});
    ObjectDesc capital = object(0, ID_CI, 0, 0, "Alpha");
    capital.owner = 1;
    capital.capital = true;
    capital.e_value = 100;
    capital.city_unit_code = ID_IN;
    m.add_object(capital);
    // Two Latin-1 bytes above 0x7F, which the map must write as two UTF-8 bytes each: E9 becomes
    // C3 A9 and A9 becomes C2 A9.
    ObjectDesc neutral = object(1, ID_CI, 2, 1, "Mont\xE9\xA9");
    neutral.important = true;
    neutral.city_unit_code = ID_DD;
    m.add_object(neutral);
    ObjectDesc free_unit = object(2, ID_AR, 1, 1, "1st Armor");
    free_unit.owner = 0;
    // Status 2 is expected in the unit's row as L="1" V="L", while status 4 of the held unit below
    // gives L="0" V="U".
    free_unit.status = 2;
    m.add_object(free_unit);
    // Unlike a city's name, a unit's name keeps its Latin-1 bytes: the scenario is expected to
    // hold the single byte E9 here. The type code does change, from ST to AS.
    ObjectDesc held = object(3, BasicId("ST"), 0, 0, "Caf\xE9");
    held.owner = 1;
    // Holder 0 is the id of the capital. Ids are written one higher, so this unit is expected with
    // G="4" and H="1".
    held.holder = 0;
    held.status = 4;
    m.add_object(held);
    // The first six numbers come out as TR, TG, TB, BR, BG and BB, and the seventh as BP. XR, XG
    // and XB are 255 for both players, whatever is given here.
    m.players.push_back({255, 0, 0, 128, 0, 0, 7});
    m.players.push_back({0, 0, 255, 0, 0, 128, 0});
    // Runs after the cities were added, since it copies the gid that add_object gave them. The
    // neutral city has a negative owner and is passed over, which leaves one SCNC row, G="1".
    for (const CityRecord& c : m.cities) {
        if (c.owner >= 0)
            m.scenario_cities.push_back({c.gid, c.owner, c.capital, 0});
    }
    return m;
}

// Shared by the map test and the scenario test, which embeds it unchanged. It ends without a line
// break, so in a scenario <SCIS> follows </MDATA> on the same line.
const std::string kSampleMap =
    "<MDATA><MDA W=\"3\" H=\"2\" VW=\"F\" HW=\"T\" NC=\"2\" SC=\"0\" IC=\"1\">\r\n"
    "<DSV><![CDATA[2017.08.28  19:00:00]]></DSV><DSC><![CDATA[A Conversion Map]]></DSC></MDA>"
    "<MRS>\r\n"
    "<MR><![CDATA[CLM]]></MR>\r\n"
    "<MR><![CDATA[FHC]]></MR>\r\n"
    "</MRS>\r\n"
    "<MSDS>\r\n"
    "<MSD X=\"1\" Y=\"0\" S=\"0\" R=\"T\" M=\"T\" W=\"F\"/>\r\n"
    "<MSD X=\"2\" Y=\"1\" S=\"-3\" R=\"F\" M=\"F\" W=\"F\"/>\r\n"
    "</MSDS>\r\n"
    "<CIS>\r\n"
    "<CD X=\"0\" Y=\"0\" G=\"1\" E=\"100\" I=\"F\" P=\"F\"><N><![CDATA[Alpha]]></N>"
    "<S><![CDATA[IN]]></S></CD>\r\n"
    "<CD X=\"2\" Y=\"1\" G=\"2\" E=\"0\" I=\"T\" P=\"F\"><N><![CDATA[Mont\xC3\xA9\xC2\xA9]]></N>"
    "<S><![CDATA[DE]]></S></CD>\r\n"
    "</CIS>\r\n"
    "</MDATA>";

}  // namespace

// The smallest layout with both lists empty: MSDS and CIS shrink to one self-closing tag each. S
// stays S here, as no city stands on the cell.
TEST(map_document, two_by_one_map_is_seven_lines) {
    YORLData m;
    m.init_grid(2, 1, 0, 0);
    m.grid[0] = terrain_letter('S');
    m.grid[1] = terrain_letter('C');
    EXPECT_EQ(map_document(m),
              "<MDATA><MDA W=\"2\" H=\"1\" VW=\"F\" HW=\"F\" NC=\"0\" SC=\"0\" IC=\"0\">\r\n"
              "<DSV><![CDATA[2017.08.28  19:00:00]]></DSV><DSC><![CDATA[A Conversion Map]]>"
              "</DSC></MDA><MRS>\r\n"
              "<MR><![CDATA[SL]]></MR>\r\n"
              "</MRS>\r\n"
              "<MSDS/>\r\n"
              "<CIS/>\r\n"
              "</MDATA>");
}

TEST(map_document, details_cities_wrap_flags_and_utf8_names) {
    // The map wraps west to east only: VW (north-south) is F, HW is T.
    EXPECT_EQ(map_document(sample_scenario()), kSampleMap);
}

// The height is written as it was given, sign included, while the rows come out as none. Swapping
// the last two arguments against the sample also swaps the wrap flags.
TEST(map_document, no_rows_for_a_height_of_zero_or_less) {
    YORLData m;
    m.init_grid(4, -2, 0, 1);
    const std::string doc = map_document(m);
    EXPECT_NE(doc.find("W=\"4\" H=\"-2\" VW=\"T\" HW=\"F\""), std::string::npos);
    EXPECT_EQ(doc.find("<MR>"), std::string::npos);
}

TEST(map_document, numbers_at_the_ends_of_their_ranges) {
    // Every numeric field of the repeated lines at its extremes, written in full.
    YORLData m;
    // No grid is set up first, so these cells lie outside any map and the rows must come from the
    // stored details alone.
    m.set_road({65535, 0});
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int constant.
    m.set_resource(-2147483647 - 1, {65535, 0});
    m.set_wasteland({65535, 0});
    m.set_mine({0, 65535});
    m.set_resource(2147483647, {0, 65535});
    CityRecord& c = m.cities.emplace_back();
    c.x = 65535;
    c.y = 1;
    c.gid = -1;  // written as unsigned
    c.e_value = -2147483647 - 1;
    c.name.push_back('N');  // assigning a literal here trips a false -Wrestrict
    const std::string doc = map_document(m);
    EXPECT_NE(doc.find("<MSD X=\"65535\" Y=\"0\" S=\"-2147483648\" R=\"T\" M=\"F\" W=\"T\"/>\r\n"
                       "<MSD X=\"0\" Y=\"65535\" S=\"2147483647\" R=\"F\" M=\"T\" W=\"F\"/>\r\n"),
              std::string::npos)
        << doc;
    EXPECT_NE(doc.find("<CD X=\"65535\" Y=\"1\" G=\"4294967295\" E=\"-2147483648\" I=\"F\" "
                       "P=\"F\"><N><![CDATA[N]]></N><S><![CDATA[]]></S></CD>\r\n"),
              std::string::npos)
        << doc;

    StringSink sink;
    TextOut out(sink);
    // G is signed here, unlike the G of a city, where -1 comes out as 4294967295. The third value,
    // 2147483647, is not expected in the row at all: a free unit has H="0". The last value, -7,
    // becomes L.
    m.free_units.push_back(
        UnitRecord{-2147483647 - 1, -1, 2147483647, "AR", 0, 65535, "L", "u", -7});
    write_scenario_document(out, m);
    ASSERT_TRUE(out.flush());
    EXPECT_NE(sink.bytes.find("<SCNU G=\"-2147483648\" O=\"-1\" H=\"0\" U=\"AR\" X=\"0\" "
                              "Y=\"65535\" L=\"-7\" V=\"L\"><N><![CDATA[u]]></N></SCNU>\r\n"),
              std::string::npos)
        << sink.bytes;
}

// Markup characters in a name pass through as they are; just the line feed changes, to CRLF.
TEST(map_document, texts_are_written_unescaped) {
    YORLData m;
    m.init_grid(1, 1, 0, 0);
    m.add_object(object(0, ID_CI, 0, 0, "a]]>b<&\"\n"));
    EXPECT_NE(map_document(m).find("<N><![CDATA[a]]>b<&\"\r\n]]></N>"), std::string::npos);
}

TEST(scenario_document, line_feeds_in_type_codes_become_crlf_too) {
    // A KOLT file may store any two bytes as a type code; a line feed among them is written as
    // every line feed of the document is.
    YORLData m;
    m.init_grid(1, 1, 0, 0);
    ObjectDesc city = object(0, ID_CI, 0, 0, "C");
    // The high byte of a code is its first character: 0x410A is A and then a line feed, and 0x0A42
    // below is a line feed and then B.
    city.city_unit_code = BasicId(0x410Au);
    m.add_object(city);
    m.add_object(object(1, BasicId(0x0A42u), 0, 0, "U"));
    const std::string doc = scenario_document(m);
    EXPECT_NE(doc.find("<S><![CDATA[A\r\n]]></S>"), std::string::npos);
    EXPECT_NE(doc.find(" U=\"\r\nB\" "), std::string::npos);
    // A\r\n does not contain A\n, so this finds a line feed that went out without its carriage
    // return.
    EXPECT_EQ(doc.find("A\n"), std::string::npos);
}

TEST(scenario_document, full_scenario) {
    YORLData m = sample_scenario();
    // The description already has a CRLF and must come out with one carriage return, not two,
    // although line feeds are expanded on output.
    m.set_description("First line\r\nSecond line");
    const std::string expected =
        "<SCEN><SCNA><DSV><![CDATA[2017.08.28  19:00:00]]></DSV><D><![CDATA[First line\r\n"
        "Second line]]></D>\r\n"
        "<U><![CDATA[KOUNITS]]></U>\r\n"
        "<SPLYIS>\r\n"
        "<SPLYI BP=\"7\">\r\n"
        "<PC TR=\"255\" TG=\"0\" TB=\"0\" BR=\"128\" BG=\"0\" BB=\"0\" XR=\"255\" XG=\"255\" "
        "XB=\"255\"/>\r\n"
        "</SPLYI>\r\n"
        "<SPLYI BP=\"0\">\r\n"
        "<PC TR=\"0\" TG=\"0\" TB=\"255\" BR=\"0\" BG=\"0\" BB=\"128\" XR=\"255\" XG=\"255\" "
        "XB=\"255\"/>\r\n"
        "</SPLYI>\r\n"
        "</SPLYIS>\r\n"
        "</SCNA>\r\n" +
        kSampleMap +
        "<SCIS>\r\n"
        "<SCNC G=\"1\" O=\"1\" C=\"T\" S=\"0\"/>\r\n"
        "</SCIS>\r\n"
        "<UNHS>\r\n"
        "<SCNU G=\"3\" O=\"0\" H=\"0\" U=\"AR\" X=\"1\" Y=\"1\" L=\"1\" V=\"L\"><N><![CDATA[1st "
        "Armor]]></N></SCNU>\r\n"
        "</UNHS>\r\n"
        "<HOS>\r\n"
        "<SCNU G=\"4\" O=\"1\" H=\"1\" U=\"AS\" X=\"0\" Y=\"0\" L=\"0\" "
        "V=\"U\"><N><![CDATA[Caf\xE9]]>"
        "</N></SCNU>\r\n"
        "</HOS>\r\n"
        "<SLEXS>\r\n"
        "</SLEXS>\r\n"
        "</SCEN>\r\n";
    EXPECT_EQ(scenario_document(m), expected);
}

// The scenario's own lists keep an opening and a closing tag when empty, unlike MSDS and CIS
// inside the map. A cell whose terrain was not set is written as a question mark.
TEST(scenario_document, empty_lists_and_description) {
    YORLData m;
    m.init_grid(1, 1, 0, 0);
    EXPECT_EQ(scenario_document(m),
              "<SCEN><SCNA><DSV><![CDATA[2017.08.28  19:00:00]]></DSV><D><![CDATA[]]></D>\r\n"
              "<U><![CDATA[KOUNITS]]></U>\r\n"
              "<SPLYIS>\r\n"
              "</SPLYIS>\r\n"
              "</SCNA>\r\n"
              "<MDATA><MDA W=\"1\" H=\"1\" VW=\"F\" HW=\"F\" NC=\"0\" SC=\"0\" IC=\"0\">\r\n"
              "<DSV><![CDATA[2017.08.28  19:00:00]]></DSV><DSC><![CDATA[A Conversion Map]]>"
              "</DSC></MDA><MRS>\r\n"
              "<MR><![CDATA[?]]></MR>\r\n"
              "</MRS>\r\n"
              "<MSDS/>\r\n"
              "<CIS/>\r\n"
              "</MDATA><SCIS>\r\n"
              "</SCIS>\r\n"
              "<UNHS>\r\n"
              "</UNHS>\r\n"
              "<HOS>\r\n"
              "</HOS>\r\n"
              "<SLEXS>\r\n"
              "</SLEXS>\r\n"
              "</SCEN>\r\n");
}

// Covers both sides of each change: up to 7F a byte stays single, from 80 it takes the lead byte
// C2, and from C0 the lead byte C3. For E9 the top two bits give C3 and the low six give A9.
TEST(latin1_to_utf8, byte_ranges) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"plain", "plain"},   {"\x7F", "\x7F"},     {"\x80", "\xC2\x80"},
                 {"\xA9", "\xC2\xA9"}, {"\xBF", "\xC2\xBF"}, {"\xC0", "\xC3\x80"},
                 {"\xE9", "\xC3\xA9"}, {"\xFF", "\xC3\xBF"}};
    // One string serves every case, so each call must replace its contents and not append to them.
    std::string out;
    for (const auto& c : cases) {
        latin1_to_utf8(c.in, out);
        EXPECT_EQ(out, c.out) << c.in;
    }
    // The explicit length keeps the zero byte inside the view. The conversion itself must stop
    // there and drop cd.
    latin1_to_utf8(std::string_view("ab\0cd", 5), out);
    EXPECT_EQ(out, "ab");
}

TEST(text_out, line_feeds_become_crlf_across_buffer_boundaries) {
    StringSink sink;
    TextOut out(sink);
    std::string text;
    // The text just about fills one buffer before translation, but three characters become four
    // bytes, so the buffer has to be drained in the middle of it.
    for (std::size_t i = 0; i < TextOut::kBufferSize / 3; ++i)
        text += "ab\n";
    out.put(text);
    out.put_char('\n');
    out.put_int(-2147483648LL);
    out.put_int(4294967295LL);
    // The magnitude of INT64_MIN does not fit a signed 64-bit integer, so negating the value
    // before printing would overflow.
    out.put_int(INT64_MIN);
    ASSERT_TRUE(out.flush());
    std::string expected;
    for (std::size_t i = 0; i < TextOut::kBufferSize / 3; ++i)
        expected += "ab\r\n";
    expected += "\r\n-21474836484294967295-9223372036854775808";
    EXPECT_EQ(sink.bytes, expected);
}

TEST(text_out, texts_of_any_length_translate_alike_across_buffer_boundaries) {
    // Pieces of many lengths, with line feeds first, last and doubled, written until the buffer
    // has been drained several times.
    StringSink sink;
    TextOut out(sink);
    std::string expected;
    for (std::size_t round = 0; expected.size() < 3 * TextOut::kBufferSize; ++round) {
        // Lengths from 0 to 70 shift the place where a piece meets the end of the buffer. In round
        // 0 the piece of length 10 has line feeds at 0, 7, 8 and 9.
        for (std::size_t n = 0; n <= 70; ++n) {
            std::string piece(n, static_cast<char>('a' + round % 26));
            for (std::size_t i = round % 5; i < n; i += 7)
                piece[i] = '\n';
            if (n >= 2 && round % 3 == 0)
                piece[n - 1] = piece[n - 2] = '\n';
            out.put(piece);
            // Works out the expected bytes one character at a time, independently of how TextOut
            // splits a piece.
            for (const char c : piece)
                expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
    }
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(sink.bytes, expected);
}

TEST(text_out, first_write_error_is_kept) {
    struct FailingSink : ByteSink {
        int calls = 0;
        bool write(const char*, std::size_t) override {
            ++calls;
            return false;
        }
    } sink;
    TextOut out(sink);
    // Enough for several writes. The first failure is remembered, so the rest is dropped and the
    // later flush reports it.
    out.put(std::string(TextOut::kBufferSize * 3, 'x'));
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(sink.calls, 1);  // a failed sink is not asked again
}
