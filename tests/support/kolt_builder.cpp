// Serialises the KOLT descriptions field by field in file order, big-endian.
#include "support/kolt_builder.h"

namespace test_support {

namespace {

// An override changes just the number written, never the list: three entries with an override of 5
// give a count of 5 followed by three entries, which makes a file that disagrees with itself.
template <typename Count>
std::int32_t count_of(const std::optional<std::int32_t>& override_count, const Count& list) {
    return override_count ? *override_count : static_cast<std::int32_t>(list.size());
}

void put_byte(std::string& out, std::uint8_t value) {
    out.push_back(static_cast<char>(value));
}

void put_loc(std::string& out, KoltLoc loc) {
    put_be16(out, loc.x);
    put_be16(out, loc.y);
}

void put_rgb(std::string& out, KoltColour c) {
    put_byte(out, c.r);
    put_byte(out, c.g);
    put_byte(out, c.b);
}

// Writes the length and then the bytes. Text that is not stored and text stored empty both come
// out as a length of 0; a length override leaves the bytes as they are.
void put_string(std::string& out, const KoltText& text) {
    const std::size_t stored = text.stored ? text.stored->size() : 0;
    put_be32(out, text.length_override ? *text.length_override : static_cast<std::int32_t>(stored));
    if (text.stored)
        out += *text.stored;
}

void put_locs(std::string& out, const std::optional<std::int32_t>& count,
              const std::vector<KoltLoc>& locs) {
    put_be32(out, count_of(count, locs));
    for (KoltLoc loc : locs)
        put_loc(out, loc);
}

// The order of the calls is the file's layout. A unit takes 34 bytes of fixed fields, then 4 for
// the name's length and the name itself, so a five-letter name makes 43.
void put_unit(std::string& out, const KoltUnitFields& u) {
    put_be32(out, u.id);
    put_loc(out, u.loc);
    put_be32(out, u.status);
    put_be32(out, u.owner);
    put_be32(out, u.aboard);
    put_byte(out, u.capital);
    put_byte(out, u.important);
    put_be32(out, u.e_value);
    put_be32(out, u.production);
    put_be32(out, u.type);
    put_string(out, u.name);
}

void put_map(std::string& out, const KoltMapFields& m) {
    // An estimate that saves regrowing the string on large maps; a wrong guess costs time, not
    // correctness.
    out.reserve(out.size() + 64 + m.terrain.size() * 2 + m.resources.size() * 8 +
                (m.roads.size() + m.mines.size() + m.wasteland.size()) * 4 + m.units.size() * 64);
    put_string(out, m.terrain_database);
    put_string(out, m.unit_database);
    put_be32(out, m.width);
    put_be32(out, m.height);
    put_byte(out, m.wrap_we);
    put_byte(out, m.wrap_ns);
    // Terrain has no count in front of it, unlike the lists below. The codes are written as the
    // vector holds them, even if their number disagrees with width times height.
    for (std::uint16_t code : m.terrain)
        put_be16(out, code);

    put_be32(out, count_of(m.resource_count, m.resources));
    for (const KoltResourceFields& r : m.resources) {
        put_be32(out, r.value);
        put_loc(out, r.loc);
    }
    put_locs(out, m.road_count, m.roads);
    put_locs(out, m.mine_count, m.mines);
    put_locs(out, m.ctf_spawn_count, m.ctf_spawns);
    put_locs(out, m.koth_square_count, m.koth_squares);
    put_locs(out, m.wasteland_count, m.wasteland);
    put_be32(out, count_of(m.loc_string_count, m.loc_strings));
    for (const KoltLocStringFields& s : m.loc_strings) {
        put_loc(out, s.loc);
        put_string(out, s.text);
    }
    // Without a stored unit database neither the unit count nor the units are written, and m.units
    // and m.unit_count have no effect. A database name stored empty still brings the list.
    if (m.unit_database.stored) {
        put_be32(out, count_of(m.unit_count, m.units));
        for (const KoltUnitFields& u : m.units)
            put_unit(out, u);
    }
}

}  // namespace

void put_be32(std::string& out, std::int32_t value) {
    // Unsigned, so the shifts work on the plain bit pattern: 258 becomes 00 00 01 02 and -1
    // becomes four ff bytes.
    const auto v = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    // The length is given because the bytes may hold zeros, at which a C string would end.
    out.append(bytes, 4);
}

void put_be16(std::string& out, std::uint16_t value) {
    const char bytes[2] = {static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 2);
}

void KoltMapFields::set_size(std::int32_t w, std::int32_t h, std::uint16_t code) {
    width = w;
    height = h;
    // A size of zero or less is kept in width and height but leaves the terrain empty. Both
    // factors are widened before multiplying, so a large map does not overflow 32-bit arithmetic
    // where size_t is wider.
    terrain.assign(w > 0 && h > 0 ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0,
                   code);
}

void KoltMapFields::set_terrain(int x, int y, std::uint16_t code) {
    // Terrain runs column by column: with height 10, x 2 and y 3 is index 23. Call set_size first;
    // at() throws past the end of the vector, but a y of 10 would land in the next column.
    terrain.at(static_cast<std::size_t>(x) * static_cast<std::size_t>(height) +
               static_cast<std::size_t>(y)) = code;
}

std::string kolt_map_bytes(const KoltMapFields& map) {
    std::string out;
    put_map(out, map);
    return out;
}

std::string kolt_scenario_bytes(const KoltScenarioFields& s) {
    std::string out;
    put_be32(out, count_of(s.player_count, s.players));
    // A player takes 18 bytes and 4 for each entry of type_list, so two entries make 26.
    for (const KoltPlayerFields& p : s.players) {
        put_be32(out, p.bp);
        put_be32(out, p.player_aux);
        put_rgb(out, p.color_t);
        put_rgb(out, p.color_b);
        put_be32(out, count_of(p.type_count, p.type_list));
        for (std::int32_t code : p.type_list)
            put_be32(out, code);
    }
    put_be32(out, count_of(s.triple_count, s.triples));
    // The triples' numbers follow each other with no length of their own; just the number of
    // triples is written.
    for (const auto& triple : s.triples) {
        for (std::int32_t v : triple)
            put_be32(out, v);
    }
    put_string(out, s.description);
    // The map comes last and is written by the same function as a map file, so a scenario ends
    // with exactly the bytes kolt_map_bytes gives for that map.
    put_map(out, s.map);
    return out;
}

}  // namespace test_support
