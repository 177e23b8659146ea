// The conversion model: one YORL map and optionally one scenario, filled by a reader and read by
// the document writers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/basic_id.h"
#include "model/square_index.h"

/// A map square: column x and row y.
struct Loc {
    std::uint16_t x = 0;
    std::uint16_t y = 0;

    /// The packed form: x in the low 16 bits, y in the high 16 bits.
    constexpr std::uint32_t packed() const { return std::uint32_t{x} | (std::uint32_t{y} << 16); }
    friend constexpr bool operator==(Loc a, Loc b) = default;
};

/// What a reader hands to add_object for one city or unit. The name is borrowed.
struct ObjectDesc {
    std::int32_t id = -1;
    Loc loc;
    std::int32_t status = 0;
    std::int32_t owner = -1;
    std::int32_t holder = -1;
    BasicId type;
    bool capital = false;
    bool important = false;
    std::int32_t e_value = 0;
    BasicId city_unit_code;
    std::string_view name;
};

struct CityRecord {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::int32_t gid = 0;
    std::string name;  // at most 199 bytes, never a zero byte
    std::int32_t e_value = 0;
    std::string unit_text;  // the document text of the code it produces
    std::uint8_t important = 0;
    std::uint8_t p_flag = 0;
    std::uint8_t capital = 0;
    std::int32_t owner = -1;
};

struct UnitRecord {
    std::int32_t gid = 0;
    std::int32_t owner = -1;
    std::int32_t holder_gid = 0;
    std::string type_text;  // the document text of its type code
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::string_view status_letter;
    std::string name;  // at most 299 bytes, never a zero byte
    std::int32_t l_value = 0;
};

struct SquareDetail {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t road = 0;
    std::uint8_t mine = 0;
    std::int32_t resource = 0;
    std::uint8_t wasteland = 0;
};

struct PlayerEntry {
    std::int32_t tr = 0, tg = 0, tb = 0;
    std::int32_t br = 0, bg = 0, bb = 0;
    std::int32_t bp = 0;
};

struct ScenarioCity {
    std::int32_t gid = 0;
    std::int32_t owner = 0;
    std::uint8_t capital = 0;
    std::int32_t s_value = 0;
};

/// 0 for -1, n + 1 for every other n: object ids are written 1-based with 0 for none.
constexpr std::int32_t one_based(std::int32_t n) {
    return n == -1 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u);
}

inline constexpr std::size_t kCityNameMax = 199;
inline constexpr std::size_t kUnitNameMax = 299;
inline constexpr std::size_t kDescriptionMax = 10239;

class YORLData {
  public:
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t wrap_we = 0;
    std::uint8_t wrap_ns = 0;
    std::int32_t city_count = 0;
    std::int32_t important_count = 0;
    std::uint32_t next_id = 0;
    std::vector<char> grid;  // width x height map letters, row by row
    std::vector<CityRecord> cities;
    std::string description;
    std::vector<PlayerEntry> players;
    std::vector<ScenarioCity> scenario_cities;
    std::vector<UnitRecord> free_units;
    std::vector<UnitRecord> held_units;

    /// Stores size and wrap flags and fills a width x height grid with "?". A width or height of
    /// 0 or less makes no grid.
    void init_grid(std::int32_t w, std::int32_t h, std::uint8_t we, std::uint8_t ns);
    /// The width letters of one row; valid until the grid changes.
    std::string_view row_text(std::int32_t row) const;
    /// Copies the text up to its first zero byte without carriage returns, cut to 10239 bytes.
    void set_description(std::string_view text);
    void add_object(const ObjectDesc& desc);

    /// The square details: one per square mentioned by the setters below, in order of first
    /// mention. A square mentioned again updates its one detail, so the list grows with the
    /// squares, never with the mentions.
    const std::vector<SquareDetail>& square_details() const { return square_details_; }
    /// The square's resource value; a later value replaces an earlier one.
    void set_resource(std::int32_t value, Loc loc);
    void set_road(Loc loc);
    void set_mine(Loc loc);
    void set_wasteland(Loc loc);

  private:
    SquareDetail& detail_at(Loc loc);

    std::vector<SquareDetail> square_details_;
    // Square (packed location) to its entry in square_details_, so that the setters need not
    // walk the list.
    SquareIndex detail_index_;
};

/// The map letter a terrain code is stored as: "?" for a code the model does not know.
constexpr char terrain_letter(std::uint16_t code) {
    switch (code) {
        case 'C':
            return 'L';
        case 'D':
            return 'R';
        case 'E':
            return 'E';
        case 'K':
            return 'K';
        case 'M':
            return 'M';
        case 'N':
            return 'W';
        case 'P':
            return 'P';
        case 'S':
            return 'S';
        case 'f':
            return 'F';
        case 'h':
            return 'H';
        case 'r':
            return 'V';
        case 's':
            return 'A';
        default:
            return '?';
    }
}
