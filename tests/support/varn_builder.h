// Writes VARN map and scenario files for tests, examples, fuzz seeds and benchmarks: the
// container with any header and chunk table, chunks plain or packed packet by packet, and the
// chunk contents from a description of the map, cities, scenario and units.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

/// The scramble mask the build reads packed chunks with.
inline constexpr std::uint8_t kVarnMask = YORL_VARN_SCRAMBLE_MASK;
inline constexpr std::uint16_t kVarnNoLoc = 0xFFFF;
inline constexpr std::uint8_t kVarnNoOwner = 6;
inline constexpr std::uint8_t kVarnNoType = 14;
/// Icons: plain land, water, a city.
inline constexpr std::uint8_t kVarnLand = 0;
inline constexpr std::uint8_t kVarnWater = 2;
inline constexpr std::uint8_t kVarnCityIcon = 162;

/// A location key: x in the low byte, y in the high byte.
constexpr std::uint16_t varn_loc(int x, int y) {
    return static_cast<std::uint16_t>((x & 0xFF) | ((y & 0xFF) << 8));
}

/// The check value of packed chunk data over the unscrambled bytes, starting from reg.
std::uint16_t varn_check(std::string_view unscrambled, std::uint16_t reg = 0);

/// Packed chunk data, packet by packet.
class VarnPacker {
  public:
    explicit VarnPacker(std::uint8_t mask = kVarnMask) : mask_(mask) {}

    /// A run packet: count (1 to 128) copies of value.
    VarnPacker& run(std::uint8_t value, int count);
    /// A literal packet of 1 to 128 bytes.
    VarnPacker& literal(std::string_view bytes);
    /// Packs bytes into runs and literals of at most max_packet (1 to 128) bytes each.
    VarnPacker& data(std::string_view bytes, int max_packet = 128);
    /// Packs bytes into exactly packets run packets: their runs of equal bytes (of at most 128),
    /// split further into runs of one byte from the front until there are as many packets.
    /// Throws when there are more runs than packets or fewer bytes.
    VarnPacker& runs(std::string_view bytes, std::size_t packets);
    /// Bytes stored as given, outside any packet and not fed to the check value.
    VarnPacker& raw(std::string_view stored);

    /// The bytes the packets expand to.
    const std::string& expanded() const { return expanded_; }
    /// The check value of what was packed.
    std::uint16_t check() const { return check_; }
    /// The stored packets without the check value.
    const std::string& packets() const { return stored_; }
    /// The stored packets followed by the check value.
    std::string finish() const { return finish(check_); }
    /// The stored packets followed by the given check value.
    std::string finish(std::uint16_t check) const;

  private:
    void feed(std::string_view unscrambled);

    std::uint8_t mask_;
    std::string stored_;
    std::string expanded_;
    std::uint16_t check_ = 0;
};

/// A chunk as stored: header fields and data (already packed when mode is 2).
struct VarnChunk {
    std::string id;
    std::uint8_t key = 0;
    std::uint8_t mode = 0;
    std::string data;
};

/// A chunk table entry: either the place of one of the container's chunks, or an offset.
struct VarnTableEntry {
    std::string id;
    std::uint8_t key = 0;
    /// Index into VarnContainer::chunks; -1 to use offset.
    int chunk = -1;
    std::uint32_t offset = 0;
};

/// A whole container: file header, chunk table, then the chunks in the order given.
struct VarnContainer {
    std::string magic = "TSCN";
    std::uint8_t version = 1;
    std::uint8_t revision = 0;
    std::vector<VarnChunk> chunks;
    /// The table entries; by default one per chunk, in chunk order.
    std::optional<std::vector<VarnTableEntry>> table;
    /// Bytes stored after the entries, inside the table.
    std::string table_tail;
    /// Header fields; by default the table's stored size and number of entries.
    std::optional<std::uint32_t> table_size;
    std::optional<std::uint16_t> chunk_count;

    /// The chunk with this id (the first); throws when there is none.
    VarnChunk& chunk(std::string_view id);
    /// The file offset of chunk index.
    std::uint32_t chunk_offset(std::size_t index) const;
    /// The file bytes.
    std::string bytes() const;
};

/// A plain chunk, and a packed chunk made with VarnPacker::data.
VarnChunk varn_plain_chunk(std::string_view id, std::string_view data);
VarnChunk varn_packed_chunk(std::string_view id, std::string_view data,
                            std::uint8_t mask = kVarnMask, int max_packet = 128);

struct VarnCityDesc {
    std::uint16_t loc = kVarnNoLoc;
    /// Stored with its terminating zero byte; none: length byte 0.
    std::optional<std::string> name;
    std::uint8_t e_value = 0;
    std::uint8_t production = kVarnNoType;
    std::uint8_t owner = kVarnNoOwner;
    /// The exact bytes after the length byte, in place of name.
    std::optional<std::string> name_bytes;
};

/// A city; the fields not given take their defaults.
inline VarnCityDesc varn_city(std::uint16_t loc, std::optional<std::string> name,
                              std::uint8_t e_value = 0, std::uint8_t production = kVarnNoType,
                              std::uint8_t owner = kVarnNoOwner) {
    VarnCityDesc city;
    city.loc = loc;
    city.name = std::move(name);
    city.e_value = e_value;
    city.production = production;
    city.owner = owner;
    return city;
}

struct VarnMapDesc {
    std::uint8_t width = 8;
    std::uint8_t height = 6;
    /// The header's size; by default width x height.
    std::optional<std::uint16_t> size;
    std::uint16_t land_cells = 0;
    std::uint8_t wrap = 0;
    std::uint8_t first_col = 0;
    std::uint8_t last_col = 0;
    std::uint8_t has_map_c = 0;
    /// Cell icons, row-major; missing cells are plain land. Exactly size cells are stored.
    std::vector<std::uint8_t> icons;
    /// Body labels, stored when has_map_c is set; missing cells are 0.
    std::vector<std::uint8_t> bodies;
    std::vector<VarnCityDesc> cities;
    /// The stored city count; by default the number of cities.
    std::optional<std::int16_t> city_count;

    /// Sets the icon of one cell, growing icons to the map's size.
    void set_icon(int x, int y, std::uint8_t icon);
    /// Adds a city and puts a city icon under it.
    void add_city(const VarnCityDesc& city);
};

struct VarnUnitDesc {
    std::uint16_t loc = kVarnNoLoc;
    std::uint16_t aboard = 0xFFFF;
    /// A name in the name list; none: the stored name is 0xFFFF.
    std::optional<std::string> name;
    std::uint8_t type = 1;
    std::uint8_t owner = 0;
    std::uint8_t flags = 0;
    /// The stored name field, in place of the one name implies.
    std::optional<std::uint16_t> stored_name;
    /// The exact bytes after the length byte in the name list, in place of name.
    std::optional<std::string> name_bytes;
};

/// A unit; the fields not given take their defaults.
inline VarnUnitDesc varn_unit(std::uint16_t loc, std::uint16_t aboard = 0xFFFF,
                              std::optional<std::string> name = std::nullopt, std::uint8_t type = 1,
                              std::uint8_t owner = 0, std::uint8_t flags = 0) {
    VarnUnitDesc unit;
    unit.loc = loc;
    unit.aboard = aboard;
    unit.name = std::move(name);
    unit.type = type;
    unit.owner = owner;
    unit.flags = flags;
    return unit;
}

using VarnCounts = std::array<std::array<std::int32_t, 15>, 6>;

struct VarnScenarioDesc {
    VarnMapDesc map;
    std::uint8_t num_players = 2;
    std::array<std::string, 6> desc_lines;
    /// Units by slot; the rest of the last block is empty slots.
    std::vector<VarnUnitDesc> units;
    /// Stored counts; by default enough blocks for the units, and one slot per unit.
    std::optional<std::int16_t> unit_blocks;
    std::optional<std::int16_t> unit_slots;
    /// Stored unit counts; by default the counts that match the cities and units.
    std::optional<VarnCounts> unit_cnt;
};

/// Chunk data as a reader sees it (before packing).
std::string varn_mapd_data(const VarnMapDesc& map);
std::string varn_city_data(const VarnMapDesc& map);
std::string varn_sdef_data(const VarnScenarioDesc& scenario);
std::string varn_scnd_data(const VarnScenarioDesc& scenario);
std::string varn_unit_data(const VarnScenarioDesc& scenario);
/// The unit counts that match a scenario's cities and units.
VarnCounts varn_matching_counts(const VarnScenarioDesc& scenario);

/// How the chunks of a described file are stored.
struct VarnPacking {
    bool packed = false;
    std::uint8_t mask = kVarnMask;
    int max_packet = 128;
};

/// A map file ("TMAP": "MAPD", "CITY") and a scenario file ("TSCN": "SDEF", "MAPD", "CITY",
/// "SCND", and "UNIT" when there are unit blocks), as containers to change or as bytes.
VarnContainer varn_map_container(const VarnMapDesc& map, const VarnPacking& packing = {});
VarnContainer varn_scenario_container(const VarnScenarioDesc& scenario,
                                      const VarnPacking& packing = {});
std::string varn_map_file(const VarnMapDesc& map, const VarnPacking& packing = {});
std::string varn_scenario_file(const VarnScenarioDesc& scenario, const VarnPacking& packing = {});

/// The largest scenario the format holds, full of what the consistency pass repairs: a 255 x 255
/// map, 32,767 named cities of which half stand on land and are removed, 30,000 city icons
/// without a city, 255 full blocks of named units (every fifth aboard its neighbour), 65,407
/// names in all.
VarnScenarioDesc varn_worst_case_scenario();

/// A small scenario whose stored unit counts all disagree with its one unit: the consistency pass
/// warns once for every player and unit type, 84 times.
std::string varn_scenario_with_wrong_unit_counts();

}  // namespace test_support
