// The loaded VARN state: one VARN file's map, cities, names and scenario, together with the
// chunk stream that read them and the messages' sink. One object per conversion, owned by the
// caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/source_file.h"
#include "varn/load_failure.h"
#include "varn/message_sink.h"
#include "varn/name_table.h"
#include "varn/packed_stream.h"

/// A location key: column x in the low byte, row y in the high byte. NOLOC is no location.
inline constexpr std::uint16_t NOLOC = 0xFFFF;
constexpr std::uint8_t loc_x(std::uint16_t loc) {
    return static_cast<std::uint8_t>(loc & 0xFF);
}
constexpr std::uint8_t loc_y(std::uint16_t loc) {
    return static_cast<std::uint8_t>(loc >> 8);
}
constexpr std::uint16_t make_loc(std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint16_t>(x | (y << 8));
}
/// The cell index of a location in map_i and map_c: y x width + x.
constexpr std::int32_t LOC2MAP(std::uint16_t loc, std::uint8_t width) {
    return std::int32_t{loc_y(loc)} * width + loc_x(loc);
}

/// The owner of a neutral city, and of an empty unit slot.
inline constexpr std::uint8_t NO_OWNER = 6;
/// The unit or production type of nothing.
inline constexpr std::uint8_t NO_TYPE = 14;
inline constexpr std::size_t kPlayers = 6;
inline constexpr std::size_t kUnitTypes = 15;
inline constexpr std::size_t kUnitsPerBlock = 128;
/// The unit block table holds 255 blocks.
inline constexpr std::size_t kMaxUnitBlocks = 255;
/// The number of description lines and the width of each line's field.
inline constexpr std::size_t kDescLines = 6;
inline constexpr std::size_t kDescLineField = 51;

/// The map header (mapa).
struct VarnMapHeader {
    std::uint8_t height = 0;
    std::uint8_t width = 0;
    std::uint16_t size = 0;
    std::uint16_t land_cells = 0;
    std::uint8_t wrap = 0;
    std::uint8_t first_col = 0;
    std::uint8_t last_col = 0;
    std::uint8_t has_map_c = 0;
};

/// A city record of city_d, the fields this system uses.
struct VarnCity {
    std::uint16_t loc = NOLOC;
    /// Index into the name table, NO_NAME for none.
    std::uint16_t name = NO_NAME;
    std::uint8_t e_value = 0;
    /// The unit type being built, NO_TYPE for none.
    std::uint8_t production = NO_TYPE;
    /// Player 0 to 5, NO_OWNER for neutral.
    std::uint8_t owner = NO_OWNER;
};

/// A unit record of unit_d, the fields this system uses.
struct VarnUnit {
    std::uint16_t loc = NOLOC;
    /// Slot of the carrying unit, 0xFFFF for none.
    std::uint16_t aboard = 0xFFFF;
    /// Index into the name table, NO_NAME for none.
    std::uint16_t name = NO_NAME;
    std::uint8_t type = NO_TYPE;
    /// Player 0 to 5; NO_OWNER marks an empty slot.
    std::uint8_t owner = NO_OWNER;
    /// Bit 0x04: exempt from the location check at load.
    std::uint8_t unit_flags = 0;

    bool live() const { return owner != NO_OWNER; }
};

using VarnUnitBlock = std::array<VarnUnit, kUnitsPerBlock>;
/// Per player: [0] cities, [1] to [13] units of each type, [14] all units.
using VarnUnitCounts = std::array<std::array<std::int32_t, kUnitTypes>, kPlayers>;

/// The scenario description (sdef).
struct VarnScenarioDef {
    std::uint8_t num_players = 0;
    std::array<std::array<char, kDescLineField>, kDescLines> desc_lines{};

    /// A line's text: up to its first zero byte, or its whole field when it has none.
    std::string_view desc_line(std::size_t line) const;
};

/// One VARN file as loaded, with what reads it:
/// - sink: where the consistency warnings go;
/// - source_files: the file layer the container is opened through;
/// - stream: the open container, the chunk being read and the scramble mask of packed chunks;
/// - mapa: the map header; map_i: the icon of each cell, row-major, size cells;
/// - map_spare: room for the body labels when map_c could not be had; map_c: the body labels,
///   absent when the file stores none;
/// - city_count: the cities in use, city_d[0] to city_d[city_count - 1] (city_d keeps the length
///   it was loaded with; records past city_count were removed: loc NOLOC, name NO_NAME);
/// - name_table: the city and unit names that city_d and unit_d index;
/// - sdef: the scenario description; unit_blocks: the blocks of the "UNIT" chunk;
/// - unit_slots: the unit slots in use; unit_cnt: cities and units per player and type;
/// - unit_d: the loaded unit blocks, slot n being unit_d[n / 128][n % 128].
class VarnState {
  public:
    /// Reads the operating system's files.
    explicit VarnState(MessageSink& message_sink, std::uint8_t mask = YORL_VARN_SCRAMBLE_MASK)
        : sink(&message_sink), source_files(&system_files_), stream(mask) {}
    /// Reads the files that files opens (tests serve them from memory).
    VarnState(MessageSink& message_sink, std::uint8_t mask, SourceFiles& files)
        : sink(&message_sink), source_files(&files), stream(mask) {}
    VarnState(const VarnState&) = delete;
    VarnState& operator=(const VarnState&) = delete;

    MessageSink* sink;
    SourceFiles* source_files;
    ChunkStream stream;
    /// Whether a packed chunk's check value agreed with the stream's mask in this load.
    bool packed_chunk_agreed = false;
    /// The consistency warnings raised in this load, whatever the sink does with them.
    std::size_t warnings = 0;

    VarnMapHeader mapa;
    std::vector<std::uint8_t> map_i;
    std::vector<std::uint8_t> map_spare;
    std::optional<std::vector<std::uint8_t>> map_c;
    std::int16_t city_count = 0;
    std::vector<VarnCity> city_d;
    NameTable name_table;

    std::optional<VarnScenarioDef> sdef;
    std::int16_t unit_blocks = 0;
    std::int16_t unit_slots = 0;
    VarnUnitCounts unit_cnt{};
    std::vector<VarnUnitBlock> unit_d;

  private:
    SystemSourceFiles system_files_;
};

/// Shows a failed consistency check: its text, "VARNMapStuff" and its line number.
void varn_warning(VarnState& state, std::string_view check, int line);

/// The number of records at the front of city_d that are cities in use.
std::size_t cities_in_use(const VarnState& state);

/// The unit record of a slot, or null for a slot outside the loaded blocks, which is empty.
const VarnUnit* unit_in_slot(const VarnState& state, std::int32_t slot);
