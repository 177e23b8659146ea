// Writes KOLT map and scenario files from a C++ description of every field, with
// defaults for what a test does not care about. Independent of the KOLT reader.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

/// A KOLT type code: the first character in bits 8 to 15, the second in bits 0 to 7 ("AR" is
/// stored as 00 00 41 52).
constexpr std::int32_t kolt_code(const char (&code)[3]) {
    return (static_cast<unsigned char>(code[0]) << 8) | static_cast<unsigned char>(code[1]);
}

/// A KOLT string field: absent (length 0), a text (stored with its zero terminator), or raw
/// stored bytes. length_override writes another length than the stored bytes' count.
struct KoltText {
    KoltText() = default;
    KoltText(const char* text) : stored(std::string(text) + '\0') {}
    KoltText(std::string_view text) : stored(std::string(text) + '\0') {}
    KoltText(const std::string& text) : stored(text + '\0') {}
    static KoltText absent() { return {}; }
    /// Exactly these bytes, without a terminator added.
    static KoltText raw(std::string bytes) {
        KoltText t;
        t.stored = std::move(bytes);
        return t;
    }

    std::optional<std::string> stored;
    std::optional<std::int32_t> length_override;
};

struct KoltLoc {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
};

struct KoltColour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

struct KoltPlayerFields {
    std::int32_t bp = 0;
    std::int32_t player_aux = 0;
    KoltColour color_t;
    KoltColour color_b;
    std::vector<std::int32_t> type_list;
    std::optional<std::int32_t> type_count;  // written instead of type_list's size
};

struct KoltResourceFields {
    std::int32_t value = 0;
    KoltLoc loc;
};

struct KoltLocStringFields {
    KoltLoc loc;
    KoltText text;
};

/// A unit record; a city is a record of type "CI".
struct KoltUnitFields {
    std::int32_t id = -1;
    KoltLoc loc;
    std::int32_t status = 0;
    std::int32_t owner = -1;
    std::int32_t aboard = -1;
    std::uint8_t capital = 0;
    std::uint8_t important = 0;
    std::int32_t e_value = 0;
    std::int32_t production = kolt_code("IN");
    std::int32_t type = kolt_code("IN");
    KoltText name;
};

/// A map body. Every list's count is its size unless its *_count override is set; the terrain
/// codes are written exactly as held, column by column (see set_size and set_terrain).
struct KoltMapFields {
    KoltText terrain_database{"HCDB"};
    KoltText unit_database{"HCDB"};
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t wrap_we = 0;
    std::uint8_t wrap_ns = 0;
    std::vector<std::uint16_t> terrain;
    std::vector<KoltResourceFields> resources;
    std::vector<KoltLoc> roads;
    std::vector<KoltLoc> mines;
    std::vector<KoltLoc> ctf_spawns;
    std::vector<KoltLoc> koth_squares;
    std::vector<KoltLoc> wasteland;
    std::vector<KoltLocStringFields> loc_strings;
    std::vector<KoltUnitFields> units;  // written only when unit_database is present

    std::optional<std::int32_t> resource_count;
    std::optional<std::int32_t> road_count;
    std::optional<std::int32_t> mine_count;
    std::optional<std::int32_t> ctf_spawn_count;
    std::optional<std::int32_t> koth_square_count;
    std::optional<std::int32_t> wasteland_count;
    std::optional<std::int32_t> loc_string_count;
    std::optional<std::int32_t> unit_count;

    /// Sets width and height and fills the grid with one code.
    void set_size(std::int32_t w, std::int32_t h, std::uint16_t code = 'C');
    /// The code of square (x, y) in the column-by-column grid.
    void set_terrain(int x, int y, std::uint16_t code);
};

/// A scenario prefix followed by its map body.
struct KoltScenarioFields {
    std::vector<KoltPlayerFields> players;
    std::vector<std::array<std::int32_t, 3>> triples;
    KoltText description;
    KoltMapFields map;

    std::optional<std::int32_t> player_count;
    std::optional<std::int32_t> triple_count;
};

/// The bytes of a KOLT map file.
std::string kolt_map_bytes(const KoltMapFields& map);
/// The bytes of a KOLT scenario file.
std::string kolt_scenario_bytes(const KoltScenarioFields& scenario);

/// Big-endian pieces, for tests that hand-write bytes.
void put_be32(std::string& out, std::int32_t value);
void put_be16(std::string& out, std::uint16_t value);

}  // namespace test_support
