// Loading the map header, the icon map, the body labels, the cities and their names.
#include "varn/map_section.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

#include "model/zero_text.h"
#include "varn/byte_cursor.h"
#include "varn/packed_stream.h"

namespace {

constexpr std::size_t kMapHeaderSize = 12;
constexpr std::size_t kCityRecordSize = 16;

// Terrain type by icon number. Icons 196 to 255 are plain land (type 2).
constexpr std::array<std::uint8_t, 256> make_icon_types() {
    std::array<std::uint8_t, 256> types{};
    const struct {
        int first, last;
        std::uint8_t type;
    } ranges[] = {
        {0, 1, 2},        {2, 33, WATER}, {34, 65, 3},      {66, 97, 6},
        {98, 129, 4},     {130, 161, 5},  {162, 163, CITY}, {164, 179, 7},
        {180, 187, CITY}, {188, 193, 7},  {194, 195, CITY}, {196, 255, 2},
    };
    for (const auto& r : ranges) {
        for (int icon = r.first; icon <= r.last; ++icon) {
            types[static_cast<std::size_t>(icon)] = r.type;
        }
    }
    return types;
}

constexpr std::array<std::uint8_t, 256> kIconTypes = make_icon_types();

// Reads dest.size() bytes of the current chunk; false when they are not all there.
bool take(VarnState& state, std::span<std::uint8_t> dest) {
    return read_chunk(state.stream, dest) == 0;
}

[[nodiscard]] VarnLoadFailure short_chunk() {
    return varn_failure(VarnFailure::short_chunk);
}

VarnMapHeader map_header(std::span<const std::uint8_t, kMapHeaderSize> stored) {
    ByteCursor in(stored);
    VarnMapHeader mapa;
    mapa.height = in.u8();
    mapa.width = in.u8();
    mapa.size = in.u16();
    in.skip(2);
    mapa.land_cells = in.u16();
    mapa.wrap = in.u8();
    mapa.first_col = in.u8();
    mapa.last_col = in.u8();
    mapa.has_map_c = in.u8();
    return mapa;
}

// The cells are addressed as y x width + x over width x height cells, so a header whose size
// says otherwise is bad data.
bool map_size_fits(const VarnMapHeader& mapa) {
    return mapa.size == std::size_t{mapa.width} * mapa.height;
}

}  // namespace

VarnLoadFailure read_mapd_records(VarnState& state, VarnFileKind) {
    std::array<std::uint8_t, kMapHeaderSize> stored{};
    if (!take(state, stored))
        return short_chunk();
    state.mapa = map_header(stored);
    const VarnMapHeader& mapa = state.mapa;

    if (mapa.size == 0)
        varn_warning(state, "mapa.size", 1392);
    if (!map_size_fits(mapa))
        return varn_failure(VarnFailure::bad_data, "the map size is not its width times height");

    const std::size_t size = mapa.size;
    if (size > chunk_capacity(state.stream))
        return short_chunk();
    state.map_i.assign(size, 0);
    state.map_spare.assign(size, 0);
    if (!take(state, state.map_i))
        return short_chunk();

    if (mapa.has_map_c != 0) {
        if (size > chunk_capacity(state.stream))
            return short_chunk();
        // Without room for the labels the chunk is still read to its end, into the spare
        // buffer, and map_c stays absent: the one allocation of a load whose failure is not the
        // load's.
        std::vector<std::uint8_t> labels;
        try {
            labels.assign(size, 0);
            state.map_c = std::move(labels);
        } catch (const std::bad_alloc&) {
        }
        if (!take(state, state.map_c ? *state.map_c : state.map_spare))
            return short_chunk();
    }
    return {};
}

VarnLoadFailure read_city_records(VarnState& state, VarnFileKind kind) {
    std::array<std::uint8_t, 2> count{};
    if (!take(state, count))
        return short_chunk();
    state.city_count = ByteCursor(count).i16();

    if (state.city_count < 0)
        return varn_failure(VarnFailure::negative_city_count);
    if (state.city_count > 0) {
        const auto cities = static_cast<std::size_t>(state.city_count);
        if (cities * kCityRecordSize > chunk_capacity(state.stream))
            return short_chunk();
        state.city_d.assign(cities, VarnCity{});
        // The records are read a few hundred at a time: one read per record would cost more
        // than taking its fields apart.
        constexpr std::size_t kRecordsPerRead = 256;
        std::array<std::uint8_t, kRecordsPerRead * kCityRecordSize> stored{};
        for (std::size_t first = 0; first < cities; first += kRecordsPerRead) {
            const std::size_t n = std::min(kRecordsPerRead, cities - first);
            const std::span<std::uint8_t> records(stored.data(), n * kCityRecordSize);
            if (!take(state, records))
                return short_chunk();
            ByteCursor in(records);
            for (std::size_t i = first; i < first + n; ++i) {
                VarnCity& city = state.city_d[i];
                city.loc = in.u16();
                in.skip(2);
                city.name = in.u16();
                in.skip(1);
                city.e_value = in.u8();
                in.skip(1);
                city.production = in.u8();
                city.owner = in.u8();
                in.skip(kCityRecordSize - 11);
            }
        }
        reserve_names(state.name_table, cities, name_bytes_expected(state.stream, cities));
        std::array<std::uint8_t, 255> room{};
        for (VarnCity& city : state.city_d) {
            std::string_view text;
            bool present = false;
            if (VarnLoadFailure failure = read_name(state.stream, text, present, room);
                failure.failed()) {
                return failure;
            }
            city.name = present ? add_name(state.name_table, text) : NO_NAME;
        }
        if (kind == VarnFileKind::map) {
            for (VarnCity& city : state.city_d)
                city.owner = NO_OWNER;
        }
    }

    // Without body labels, a city that cannot reach water cannot build ships.
    if (!state.map_c) {
        for (std::int32_t i = 0; i < state.city_count; ++i) {
            VarnCity& city = state.city_d[static_cast<std::size_t>(i)];
            if (is_ship_type(city.production) && !city_is_coastal(state, city.loc)) {
                city.production = NO_TYPE;
            }
        }
    }
    return {};
}

bool walk_mapd_records(PacketWalk& walk, const VarnState&) {
    std::array<std::uint8_t, kMapHeaderSize> stored{};
    if (!walk.take(stored))
        return false;
    const VarnMapHeader mapa = map_header(stored);
    return map_size_fits(mapa) && walk.skip(mapa.size) &&
           (mapa.has_map_c == 0 || walk.skip(mapa.size));
}

bool walk_city_records(PacketWalk& walk, const VarnState&) {
    std::array<std::uint8_t, 2> count{};
    if (!walk.take(count))
        return false;
    const std::int16_t cities = ByteCursor(count).i16();
    if (cities < 0 ||
        !walk.skip(std::uint64_t{static_cast<std::uint16_t>(cities)} * kCityRecordSize))
        return false;
    for (std::int16_t i = 0; i < cities; ++i) {
        std::uint8_t length = 0;
        if (!walk.take_byte(length) || !walk.skip(length))
            return false;
    }
    return true;
}

std::size_t name_bytes_expected(const ChunkStream& stream, std::size_t names) {
    constexpr std::size_t kTypicalName = 12;
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(std::uint64_t{names} * kTypicalName, chunk_capacity(stream)));
}

VarnLoadFailure read_name(ChunkStream& stream, std::string_view& text, bool& present,
                          std::array<std::uint8_t, 255>& room) {
    std::uint8_t length = 0;
    if (read_chunk(stream, {&length, 1}) != 0)
        return short_chunk();
    present = length != 0;
    if (read_chunk(stream, {room.data(), length}) != 0)
        return short_chunk();
    text = text_to_zero({reinterpret_cast<const char*>(room.data()), length});
    return {};
}

std::uint8_t icon_type(std::uint8_t icon) {
    return kIconTypes[icon];
}

// A production above 14 names no unit type and is no ship.
bool is_ship_type(std::uint8_t type) {
    return type >= 3 && type <= 8;
}

bool city_is_coastal(const VarnState& state, std::uint16_t loc) {
    const int width = state.mapa.width;
    const int height = state.mapa.height;
    // A map without columns has no neighbour inside it.
    if (width == 0)
        return false;
    // The columns left of, at and right of the city, wrapped into the map once rather than once
    // per neighbour; the eight cells are all looked at, which costs less than a mispredicted
    // early way out.
    const int x = loc_x(loc) % width;
    const int columns[3] = {x == 0 ? width - 1 : x - 1, x, x + 1 == width ? 0 : x + 1};
    bool water = false;
    for (int dy = -1; dy <= 1; ++dy) {
        const int y = loc_y(loc) + dy;
        if (y < 0 || y >= height)
            continue;
        for (int c = 0; c < 3; ++c) {
            if (dy == 0 && c == 1)
                continue;  // the city's own cell
            const auto cell = static_cast<std::size_t>(y * width + columns[c]);
            water |= cell < state.map_i.size() && icon_type(state.map_i[cell]) == WATER;
        }
    }
    return water;
}
