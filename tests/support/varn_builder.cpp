// The VARN file builder: container layout, packets and check value, chunk contents.
#include "support/varn_builder.h"

#include <algorithm>
#include <stdexcept>

namespace test_support {

namespace {

// Keeps the low eight bits only, so the wider writers below can pass a shifted value without
// masking it.
void put8(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
}
// Low byte first: 0x1234 is stored as 34 12. put32 builds on this, so every number in the file is
// little-endian.
void put16(std::string& out, unsigned value) {
    put8(out, value);
    put8(out, value >> 8);
}
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
// An id of another length would shift every field after it, so it is refused.
void put_id(std::string& out, std::string_view id) {
    if (id.size() != 4)
        throw std::invalid_argument("a VARN id has four characters");
    out += id;
}
void put_zeros(std::string& out, std::size_t count) {
    out.append(count, '\0');
}

// A name list entry: length byte, then the bytes; none gives length 0.
void put_name(std::string& out, const std::optional<std::string>& name,
              const std::optional<std::string>& name_bytes) {
    // name_bytes wins over name and is stored as it is. A name gets a zero terminator that counts
    // in the length byte, so "Rome" is stored with length 5, and 254 characters plus the
    // terminator fill the 255 that the byte can hold.
    std::string bytes;
    if (name_bytes) {
        bytes = *name_bytes;
    } else if (name) {
        bytes = *name + '\0';
    }
    if (bytes.size() > 255)
        throw std::invalid_argument("a VARN name has at most 254 characters");
    put8(out, static_cast<unsigned>(bytes.size()));
    out += bytes;
}

// The size override changes both the stated cell count and the length of the grids that
// varn_mapd_data writes. The largest product, 255 * 255 = 65025, still fits in 16 bits.
std::size_t map_cells(const VarnMapDesc& map) {
    return map.size.value_or(static_cast<std::uint16_t>(map.width * map.height));
}

// Rounds up to whole blocks of 128 units: 0 units give 0 blocks, 1 to 128 give 1, and 129 give 2.
// An override may be negative, so callers that size data by it clamp it to 0 first.
std::int16_t block_count(const VarnScenarioDesc& s) {
    return s.unit_blocks.value_or(static_cast<std::int16_t>((s.units.size() + 127) / 128));
}

VarnChunk make_chunk(std::string_view id, std::string_view data, const VarnPacking& packing) {
    return packing.packed ? varn_packed_chunk(id, data, packing.mask, packing.max_packet)
                          : varn_plain_chunk(id, data);
}

}  // namespace

// The result can be passed back as reg to go on with the next piece, which is how VarnPacker::feed
// checks a file packet by packet. No zero bits are appended after the message, so from a reg of 0
// the bytes 12 34 simply give 0x1234; division starts to show with the 17th bit.
std::uint16_t varn_check(std::string_view unscrambled, std::uint16_t reg) {
    // Long division of the message, most significant bit first, by x^16 + x^12 + x^5 + 1: each
    // bit is shifted in at the bottom, and a bit pushed out at the top subtracts the divisor.
    unsigned remainder = reg;
    for (char c : unscrambled) {
        const auto byte = static_cast<unsigned char>(c);
        for (int bit = 7; bit >= 0; --bit) {
            remainder = (remainder << 1) | ((byte >> bit) & 1u);
            if (remainder & 0x10000u)
                remainder ^= 0x11021u;
        }
    }
    return static_cast<std::uint16_t>(remainder);
}

// Takes the bytes before masking, packet headers included. Calls must follow the order of the
// stored bytes, since the check value depends on it.
void VarnPacker::feed(std::string_view unscrambled) {
    check_ = varn_check(unscrambled, check_);
}

VarnPacker& VarnPacker::run(std::uint8_t value, int count) {
    if (count < 1 || count > 128)
        throw std::invalid_argument("a run packet holds 1 to 128 bytes");
    // The top bit marks a run and the low seven bits hold count - 1: a run of 1 has header 0x80, a
    // run of 128 has 0xFF. Whatever the count, the packet takes two stored bytes.
    const auto header = static_cast<char>(0x80 | (count - 1));
    const auto fill = static_cast<char>(value);
    stored_.push_back(static_cast<char>(header ^ mask_));
    stored_.push_back(static_cast<char>(fill ^ mask_));
    feed(std::string{header, fill});
    expanded_.append(static_cast<std::size_t>(count), fill);
    return *this;
}

VarnPacker& VarnPacker::literal(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > 128) {
        throw std::invalid_argument("a literal packet holds 1 to 128 bytes");
    }
    // The header is the size minus one, 0 to 127, so its top bit stays clear and tells a literal
    // from a run.
    const auto header = static_cast<char>(bytes.size() - 1);
    stored_.push_back(static_cast<char>(header ^ mask_));
    for (char b : bytes)
        stored_.push_back(static_cast<char>(b ^ mask_));
    feed(std::string(1, header));
    feed(bytes);
    expanded_ += bytes;
    return *this;
}

// Writes the bytes as exactly the given number of run packets. It first finds the fewest runs that
// will do, then splits single bytes off them until the number is met. The number must therefore
// lie between that minimum and one packet per byte.
VarnPacker& VarnPacker::runs(std::string_view bytes, std::size_t packets) {
    std::vector<std::pair<std::uint8_t, int>> pieces;
    for (std::size_t i = 0; i < bytes.size();) {
        int n = 1;
        while (i + static_cast<std::size_t>(n) < bytes.size() && n < 128 &&
               bytes[i + static_cast<std::size_t>(n)] == bytes[i])
            ++n;
        pieces.emplace_back(static_cast<std::uint8_t>(bytes[i]), n);
        i += static_cast<std::size_t>(n);
    }
    if (pieces.size() > packets || bytes.size() < packets)
        throw std::invalid_argument("the bytes do not fit that many run packets");
    std::size_t extra = packets - pieces.size();
    for (auto [value, count] : pieces) {
        // Each split turns one packet into two. "aaab" in 3 packets has the pieces a x 3 and b x 1
        // and one extra, so it is written as a x 1, a x 2, b x 1. Stopping at a count of 1 leaves
        // a byte for the run that follows the loop.
        for (; count > 1 && extra > 0; --count, --extra)
            run(value, 1);
        run(value, count);
    }
    return *this;
}

// Packs greedily: three or more equal bytes become a run, and everything between such runs goes
// into literals. "abbbc" gives literal "a", run b x 3, literal "c". With max_packet below 3 no run
// is ever long enough, so the output is literals alone.
VarnPacker& VarnPacker::data(std::string_view bytes, int max_packet) {
    if (max_packet < 1 || max_packet > 128)
        throw std::invalid_argument("packets hold 1 to 128");
    const std::size_t limit = static_cast<std::size_t>(max_packet);
    auto run_at = [&](std::size_t i) {
        std::size_t n = 1;
        while (i + n < bytes.size() && n < limit && bytes[i + n] == bytes[i])
            ++n;
        return n;
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t run_length = run_at(i);
        if (run_length >= 3) {
            run(static_cast<std::uint8_t>(bytes[i]), static_cast<int>(run_length));
            i += run_length;
            continue;
        }
        // The literal grows until it is full or a run of three starts at end. A pair stays inside
        // it, as a run packet would take two bytes for it anyway. The end == i test lets the first
        // byte in, so each pass moves forward.
        std::size_t end = i;
        while (end < bytes.size() && end - i < limit && (end == i || run_at(end) < 3))
            ++end;
        literal(bytes.substr(i, end - i));
        i = end;
    }
    return *this;
}

// These bytes are neither masked nor added to the check value or to expanded_; the caller gives
// them in their stored form.
VarnPacker& VarnPacker::raw(std::string_view stored) {
    stored_ += stored;
    return *this;
}

// The check value goes after the packets low byte first and without the mask. The packer itself is
// left unchanged, so it can be finished again with another value.
std::string VarnPacker::finish(std::uint16_t check) const {
    std::string out = stored_;
    put16(out, check);
    return out;
}

// Finds the first chunk with the id; a later duplicate is not reached this way.
VarnChunk& VarnContainer::chunk(std::string_view id) {
    for (VarnChunk& c : chunks) {
        if (c.id == id)
            return c;
    }
    throw std::out_of_range("no chunk " + std::string(id));
}

std::uint32_t VarnContainer::chunk_offset(std::size_t index) const {
    const std::size_t entries = table ? table->size() : chunks.size();
    // The fixed header takes 26 bytes (id 4, version and revision 2, zeros 14, table size 4, count
    // 2), and each table entry and each chunk header takes 12. With two chunks and no tail, the
    // first chunk starts at 26 + 24 = 50 and the second at 62 plus the first one's data size. This
    // must stay in step with what bytes() writes.
    std::size_t offset = 26 + entries * 12 + table_tail.size();
    for (std::size_t i = 0; i < index && i < chunks.size(); ++i) {
        offset += 12 + chunks[i].data.size();
    }
    return static_cast<std::uint32_t>(offset);
}

std::string VarnContainer::bytes() const {
    std::vector<VarnTableEntry> entries;
    // A table given by the test replaces the one made from the chunks, so it can name chunks that
    // do not exist or leave some out.
    if (table) {
        entries = *table;
    } else {
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            entries.push_back({chunks[i].id, chunks[i].key, static_cast<int>(i), 0});
        }
    }
    std::string out;
    put_id(out, magic);
    put8(out, version);
    put8(out, revision);
    put_zeros(out, 14);
    // The overrides for table size and count change these two fields alone; the entries written
    // and the chunk offsets stay as they are.
    put32(out,
          table_size.value_or(static_cast<std::uint32_t>(entries.size() * 12 + table_tail.size())));
    put16(out, chunk_count.value_or(static_cast<std::uint16_t>(entries.size())));
    for (const VarnTableEntry& e : entries) {
        put_id(out, e.id);
        put8(out, e.key);
        put_zeros(out, 3);
        // An entry tied to a chunk index gets that chunk's computed offset; a negative index
        // writes the entry's own offset instead.
        put32(out, e.chunk >= 0 ? chunk_offset(static_cast<std::size_t>(e.chunk)) : e.offset);
    }
    out += table_tail;
    for (const VarnChunk& c : chunks) {
        put_id(out, c.id);
        put8(out, c.key);
        put8(out, c.mode);
        put_zeros(out, 6);
        out += c.data;
    }
    return out;
}

VarnChunk varn_plain_chunk(std::string_view id, std::string_view data) {
    // The third value is the mode byte of the chunk header: 0 for plain data here, 2 for packets
    // in varn_packed_chunk.
    return {std::string(id), 0, 0, std::string(data)};
}

VarnChunk varn_packed_chunk(std::string_view id, std::string_view data, std::uint8_t mask,
                            int max_packet) {
    return {std::string(id), 0, 2, VarnPacker(mask).data(data, max_packet).finish()};
}

// The grid is held row by row: with width 5, square (1, 2) is cell 11. Set width and height first,
// because a later change of width moves every icon already placed. Missing cells are filled with
// land.
void VarnMapDesc::set_icon(int x, int y, std::uint8_t icon) {
    const std::size_t cells = std::size_t{width} * height;
    if (icons.size() < cells)
        icons.resize(cells, kVarnLand);
    icons.at(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) = icon;
}

// The low byte of loc is x and the high byte y, so 0x0201 is square (1, 2). A city outside the map
// still gets its record, but no icon.
void VarnMapDesc::add_city(const VarnCityDesc& city) {
    cities.push_back(city);
    const int x = city.loc & 0xFF;
    const int y = city.loc >> 8;
    if (x < width && y < height)
        set_icon(x, y, kVarnCityIcon);
}

std::string varn_mapd_data(const VarnMapDesc& map) {
    const std::size_t cells = map_cells(map);
    std::string out;
    put8(out, map.height);
    put8(out, map.width);
    put16(out, static_cast<unsigned>(cells));
    put16(out, 0);
    put16(out, map.land_cells);
    put8(out, map.wrap);
    put8(out, map.first_col);
    put8(out, map.last_col);
    put8(out, map.has_map_c);
    std::vector<std::uint8_t> icons = map.icons;
    // Cuts or pads a copy to the stated cell count, so the grid agrees with the count field even
    // when the test set fewer icons or overrode the size.
    icons.resize(cells, kVarnLand);
    out.append(icons.begin(), icons.end());
    // The second grid follows only when the flag written above is not zero.
    if (map.has_map_c != 0) {
        std::vector<std::uint8_t> bodies = map.bodies;
        bodies.resize(cells, 0);
        out.append(bodies.begin(), bodies.end());
    }
    return out;
}

// All records come first, 16 bytes each, then all names in the same order. city_count changes only
// the number stated in front, not how many records are written.
std::string varn_city_data(const VarnMapDesc& map) {
    std::string out;
    put16(out, static_cast<std::uint16_t>(
                   map.city_count.value_or(static_cast<std::int16_t>(map.cities.size()))));
    for (const VarnCityDesc& c : map.cities) {
        put16(out, c.loc);
        put16(out, 0);
        put16(out, 0);  // the name index, replaced when the names are read
        put8(out, 0);
        put8(out, c.e_value);
        put8(out, 0);
        put8(out, c.production);
        put8(out, c.owner);
        put_zeros(out, 5);
    }
    for (const VarnCityDesc& c : map.cities)
        put_name(out, c.name, c.name_bytes);
    return out;
}

std::string varn_sdef_data(const VarnScenarioDesc& scenario) {
    std::string out;
    put_zeros(out, 3);
    put8(out, scenario.num_players);
    for (const std::string& line : scenario.desc_lines) {
        // Each line fills exactly 51 bytes, cut or padded with zeros. A line of 51 characters or
        // more leaves no zero at its end.
        std::string field = line.substr(0, 51);
        field.resize(51, '\0');
        out += field;
    }
    return out;
}

// Per player, column 0 counts cities, a unit counts in the column of its type, and column 14
// totals the units. A player with one city and two units of type 3 has 1 in column 0, 2 in column
// 3 and 2 in column 14. Owners from 6 up are not counted.
VarnCounts varn_matching_counts(const VarnScenarioDesc& scenario) {
    VarnCounts counts{};
    for (const VarnCityDesc& c : scenario.map.cities) {
        if (c.owner < 6)
            ++counts[c.owner][0];
    }
    // Units beyond the written blocks are left out, since varn_unit_data does not store them
    // either.
    const std::size_t slots =
        static_cast<std::size_t>(std::max<int>(block_count(scenario), 0)) * 128;
    for (std::size_t s = 0; s < scenario.units.size() && s < slots; ++s) {
        const VarnUnitDesc& u = scenario.units[s];
        if (u.owner >= 6 || u.type > 14)
            continue;
        ++counts[u.owner][u.type];
        ++counts[u.owner][14];
    }
    return counts;
}

std::string varn_scnd_data(const VarnScenarioDesc& scenario) {
    std::string out;
    // The block count is rounded up but the slot count is not: 130 units give 2 blocks and 130
    // slots, unless overridden.
    put16(out, static_cast<std::uint16_t>(block_count(scenario)));
    put16(out, static_cast<std::uint16_t>(
                   scenario.unit_slots.value_or(static_cast<std::int16_t>(scenario.units.size()))));
    const VarnCounts counts = scenario.unit_cnt.value_or(varn_matching_counts(scenario));
    for (const auto& player : counts) {
        for (std::int32_t count : player)
            put32(out, static_cast<std::uint32_t>(count));
    }
    put_zeros(out, 12);
    return out;
}

std::string varn_unit_data(const VarnScenarioDesc& scenario) {
    const std::size_t slots =
        static_cast<std::size_t>(std::max<int>(block_count(scenario), 0)) * 128;
    // Fills the slots after the last unit, so that each block is written with all its 128 records.
    // unit_at returns references to it, so it must outlive both loops.
    const VarnUnitDesc empty =
        varn_unit(kVarnNoLoc, 0xFFFF, std::nullopt, kVarnNoType, kVarnNoOwner);
    auto unit_at = [&](std::size_t s) -> const VarnUnitDesc& {
        return s < scenario.units.size() ? scenario.units[s] : empty;
    };
    // 0xFFFF means the unit has no name; a unit with one gets 0, unless the test sets the field
    // itself.
    auto stored_name = [](const VarnUnitDesc& u) -> std::uint16_t {
        if (u.stored_name)
            return *u.stored_name;
        return u.name || u.name_bytes ? 0 : 0xFFFF;
    };
    std::string out;
    for (std::size_t s = 0; s < slots; ++s) {
        const VarnUnitDesc& u = unit_at(s);
        put16(out, u.loc);
        put16(out, u.aboard);
        put16(out, stored_name(u));
        put16(out, 0);
        put8(out, u.type);
        put8(out, u.owner);
        put8(out, u.flags);
        put_zeros(out, 3);
    }
    for (std::size_t s = 0; s < slots; ++s) {
        const VarnUnitDesc& u = unit_at(s);
        // A name entry is written only for a slot with an owner and a name field other than
        // 0xFFFF. If the test sets that field on a unit without a name, an entry of length 0 is
        // written, which keeps the list in step with the records.
        if (u.owner == kVarnNoOwner || stored_name(u) == 0xFFFF)
            continue;
        put_name(out, u.name, u.name_bytes);
    }
    return out;
}

VarnContainer varn_map_container(const VarnMapDesc& map, const VarnPacking& packing) {
    VarnContainer c;
    c.magic = "TMAP";
    c.chunks.push_back(make_chunk("MAPD", varn_mapd_data(map), packing));
    c.chunks.push_back(make_chunk("CITY", varn_city_data(map), packing));
    return c;
}

VarnContainer varn_scenario_container(const VarnScenarioDesc& scenario,
                                      const VarnPacking& packing) {
    VarnContainer c;
    c.magic = "TSCN";
    c.chunks.push_back(make_chunk("SDEF", varn_sdef_data(scenario), packing));
    c.chunks.push_back(make_chunk("MAPD", varn_mapd_data(scenario.map), packing));
    c.chunks.push_back(make_chunk("CITY", varn_city_data(scenario.map), packing));
    c.chunks.push_back(make_chunk("SCND", varn_scnd_data(scenario), packing));
    // Without blocks, or with a negative override, the UNIT chunk is left out altogether rather
    // than written empty.
    if (block_count(scenario) > 0) {
        c.chunks.push_back(make_chunk("UNIT", varn_unit_data(scenario), packing));
    }
    return c;
}

std::string varn_map_file(const VarnMapDesc& map, const VarnPacking& packing) {
    return varn_map_container(map, packing).bytes();
}

std::string varn_scenario_file(const VarnScenarioDesc& scenario, const VarnPacking& packing) {
    return varn_scenario_container(scenario, packing).bytes();
}

std::string varn_scenario_with_wrong_unit_counts() {
    VarnScenarioDesc s;
    s.map.width = 5;
    s.map.height = 4;
    s.units = {varn_unit(varn_loc(1, 1))};
    VarnCounts counts{};
    // Claims 7 in every column of every player, although the scenario holds a single unit and no
    // city.
    for (auto& player : counts)
        player.fill(7);
    s.unit_cnt = counts;
    return varn_scenario_file(s);
}

VarnScenarioDesc varn_worst_case_scenario() {
    VarnScenarioDesc s;
    s.num_players = 6;
    s.desc_lines = {"Worst case", "of a scenario"};
    VarnMapDesc& m = s.map;
    m.width = 255;
    m.height = 255;
    m.icons.assign(255 * 255, kVarnLand);
    std::size_t cell = 0;
    auto loc_of = [](std::size_t c) {
        return varn_loc(static_cast<int>(c % 255), static_cast<int>(c / 255));
    };
    // Cities with both a record and an icon. Owners run from 0 to 6, so some fall outside the six
    // players that are counted.
    for (int i = 0; i < 16384; ++i, ++cell) {
        m.icons[cell] = kVarnCityIcon;
        m.cities.push_back(varn_city(loc_of(cell), "City " + std::to_string(i), 50, 3,
                                     static_cast<std::uint8_t>(i % 7)));
    }
    // City icons without a city record.
    for (int i = 0; i < 30000; ++i, ++cell)
        m.icons[cell] = kVarnCityIcon;
    // City records on squares that keep their land icon. With the 16384 above they make 32767
    // records, the most a signed 16-bit count can hold.
    for (int i = 0; i < 16383; ++i, ++cell) {
        m.cities.push_back(varn_city(loc_of(cell), "Lost " + std::to_string(i), 10, 4,
                                     static_cast<std::uint8_t>(i % 7)));
    }
    // The three loops above use 62767 of the 65025 squares; the last 2258 become water.
    for (; cell < m.icons.size(); ++cell)
        m.icons[cell] = kVarnWater;
    // 255 full blocks, 32640 units. Each fifth unit is aboard the one before it: unit 4 is aboard
    // unit 3, unit 9 aboard unit 8. Types run from 1 to 13 and owners from 0 to 5, so every unit
    // is counted.
    for (int i = 0; i < 255 * 128; ++i) {
        const auto aboard = static_cast<std::uint16_t>(i % 5 == 4 ? i - 1 : 0xFFFF);
        s.units.push_back(varn_unit(
            loc_of(static_cast<std::size_t>(i) % (255 * 255)), aboard, "Unit " + std::to_string(i),
            static_cast<std::uint8_t>(1 + i % 13), static_cast<std::uint8_t>(i % 6)));
    }
    return s;
}

}  // namespace test_support
