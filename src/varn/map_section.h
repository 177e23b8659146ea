// The map section of every VARN file: the "MAPD" chunk (map header, icons, body labels) and the
// "CITY" chunk (cities and their names), and the tables that give icons and unit types their
// meaning.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "varn/varn_state.h"

/// Terrain types of icon_type: a city icon and water.
inline constexpr std::uint8_t CITY = 0;
inline constexpr std::uint8_t WATER = 1;

enum class VarnFileKind { map, scenario };

/// The terrain type of an icon number.
std::uint8_t icon_type(std::uint8_t icon);
/// True for the ship types 3 to 8, which only a coastal city can build.
bool is_ship_type(std::uint8_t type);
/// True when one of the eight cells around loc is water. The column wraps modulo the width; a
/// row above the first or below the last is outside the map and not water.
bool city_is_coastal(const VarnState& state, std::uint16_t loc);

/// Reads a name of the current chunk: a length byte and, when it is not 0, that many bytes into
/// room. text is the text up to the first zero byte among them; present is false for length 0.
/// Returns no failure, or short_chunk when the chunk's data end before the name is whole.
[[nodiscard]] VarnLoadFailure read_name(ChunkStream& stream, std::string_view& text, bool& present,
                                        std::array<std::uint8_t, 255>& room);

/// The text bytes to make room for before names names are read from the current chunk: a
/// typical name's length each, and no more than the chunk can still deliver.
std::size_t name_bytes_expected(const ChunkStream& stream, std::size_t names);

/// The records of "MAPD": mapa, map_i and, when the file stores them, map_c. The chunk is open;
/// its driver closes it.
[[nodiscard]] VarnLoadFailure read_mapd_records(VarnState& state, VarnFileKind kind);
/// The records of "CITY": city_count, city_d and the city names. A map file's cities lose their
/// owners; without body labels, cities that are not coastal stop building ships.
[[nodiscard]] VarnLoadFailure read_city_records(VarnState& state, VarnFileKind kind);

/// The walks of the two chunks' data under one mask (masks_agreeing): they ask for the bytes
/// read_mapd_records and read_city_records ask for, keeping nothing, and return false where those
/// would fail. The reading of the map header and the rules a reader refuses by are the readers'
/// own.
[[nodiscard]] bool walk_mapd_records(PacketWalk& walk, const VarnState& state);
[[nodiscard]] bool walk_city_records(PacketWalk& walk, const VarnState& state);
