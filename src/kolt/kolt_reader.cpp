// Reads a KOLT file front to back in this order: scenario prefix, map header,
// terrain, square lists, unit section, scenario completion.
#include "kolt/kolt_reader.h"

#include <algorithm>
#include <vector>

#include "kolt/kolt_report.h"
#include "kolt/terrain_grid.h"
#include "model/square_mentions.h"

namespace {

// The smallest size in the file of one entry of each list. A count is checked against the bytes
// left before the reader loops over it or allocates for it, so a count of two billion in a
// 100-byte file fails at once (it would fail at the end of the file anyway).
constexpr std::size_t kPlayerMinBytes = 18;  // bp, player_aux, two colour triples, type_count
constexpr std::size_t kTypeCodeBytes = 4;
constexpr std::size_t kTripleBytes = 12;
constexpr std::size_t kTerrainCodeBytes = 2;
constexpr std::size_t kResourceBytes = 8;
constexpr std::size_t kLocBytes = 4;
constexpr std::size_t kLocStringMinBytes = 8;  // a location and a string length
// A unit record: id 0, location 4, status 8, owner 12, aboard 16, capital 20, important 21,
// e-value 22, production 26, type 30, name length 34, then the name's bytes.
constexpr std::size_t kUnitMinBytes = 38;  // every field but the name's bytes

constexpr std::string_view kDefaultDescription = "Converted KOLT Scenario";

struct KoltPlayer {
    std::int32_t bp = 0;
    KoltRgb color_t;
    KoltRgb color_b;
};

struct ScenarioPrefix {
    std::vector<KoltPlayer> players;
    KoltString description;
};

struct MapHeader {
    KoltString terrain_database;
    KoltString unit_database;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t wrap_we = 0;
    std::uint8_t wrap_ns = 0;
};

// Skips count entries of entry_bytes each that are read and not used.
bool skip_entries(KoltCursor& in, std::int32_t count, std::size_t entry_bytes) {
    if (count <= 0)
        return true;
    if (!in.fits(count, entry_bytes))
        return false;
    return in.skip(static_cast<std::size_t>(count) * entry_bytes);
}

bool read_player(KoltCursor& in, KoltPlayer& player) {
    std::int32_t player_aux = 0;
    std::int32_t type_count = 0;
    if (!read_int32(player.bp, in) || !read_int32(player_aux, in) ||
        !read_rgb(player.color_t, in) || !read_rgb(player.color_b, in) ||
        !read_int32(type_count, in)) {
        return false;
    }
    return skip_entries(in, type_count, kTypeCodeBytes);  // type_list: read and not used
}

bool read_scenario_prefix(KoltCursor& in, ScenarioPrefix& prefix) {
    std::int32_t player_count = 0;
    if (!read_int32(player_count, in))
        return false;
    if (!in.fits(player_count, kPlayerMinBytes))
        return false;
    if (player_count > 0)
        prefix.players.reserve(static_cast<std::size_t>(player_count));
    for (std::int32_t i = 0; i < player_count; ++i) {
        KoltPlayer player;
        if (!read_player(in, player))
            return false;
        prefix.players.push_back(player);
    }

    std::int32_t triple_count = 0;
    if (!read_int32(triple_count, in))
        return false;
    if (!skip_entries(in, triple_count, kTripleBytes))
        return false;  // read and not used

    return read_string(prefix.description, in);
}

bool read_map_header(KoltCursor& in, MapHeader& header, ReportText& report) {
    if (!read_string(header.terrain_database, in))
        return false;
    report_database(report, "Terrain Database: ", header.terrain_database.has_value(),
                    kolt_text(header.terrain_database));
    if (!read_string(header.unit_database, in))
        return false;
    report_database(report, "Unit Database: ", header.unit_database.has_value(),
                    kolt_text(header.unit_database));

    if (!read_int32(header.width, in) || !read_int32(header.height, in) ||
        !read_byte(header.wrap_we, in) || !read_byte(header.wrap_ns, in)) {
        return false;
    }
    report_size(report, header.width, header.height, header.wrap_we, header.wrap_ns);
    return true;
}

// The grid is taken in strips of kStrip columns (a cache line of each row), so that the codes of
// a strip are all the cursor needs at once, however large the map.
constexpr std::size_t kStrip = 64;
// The most bytes of codes a strip takes, while the map is low enough for a strip of one column.
constexpr std::size_t kStripBytes = std::size_t{1} << 20;

bool read_terrain(KoltCursor& in, const MapHeader& header, YORLData& model) {
    // The product's own rules for hostile files: a negative width or height, or a width or
    // height of 0 while the other is not 0 (no squares, but up to two billion empty rows in the
    // document), is refused; so is a grid that needs more bytes than remain, before the model's
    // grid is allocated.
    if (header.width < 0 || header.height < 0)
        return false;
    if ((header.width == 0) != (header.height == 0))
        return false;
    const auto width = static_cast<std::size_t>(header.width);
    const auto height = static_cast<std::size_t>(header.height);
    const std::uint64_t squares = std::uint64_t{width} * std::uint64_t{height};
    if (!in.fits(static_cast<std::int64_t>(squares), kTerrainCodeBytes))
        return false;

    // Every square is placed below.
    model.init_grid_unfilled(header.width, header.height, header.wrap_we, header.wrap_ns);
    // A tall map takes fewer columns at a time, so that a strip still fits the cursor's window.
    const std::size_t strip = std::clamp<std::size_t>(
        kStripBytes / (kTerrainCodeBytes * std::max<std::size_t>(height, 1)), 1, kStrip);
    for (std::size_t c0 = 0; c0 < width; c0 += strip) {
        const std::size_t columns = std::min(strip, width - c0);
        const std::uint8_t* codes = in.take(columns * height * kTerrainCodeBytes);
        if (codes == nullptr)
            return false;
        place_terrain_columns(codes, c0, columns, width, height, model.grid.data());
    }
    return true;
}

// The square lists are merged into the model's square details as they are read, with the same
// details as setting them one entry at a time.

// Entries of a list are taken from the cursor this many at a time.
constexpr std::int32_t kEntryBatch = 4096;
// The merger is asked for an entry's memory this many entries ahead.
constexpr std::int32_t kAhead = 16;

// A count, then that many entries of entry_bytes each, every one made into a mention by
// make(bytes, mention).
template <class MakeMention>
bool read_square_list(KoltCursor& in, SquareMentionMerger& merger, std::size_t entry_bytes,
                      ReportText& report, std::string_view words, MakeMention make) {
    std::int32_t count = 0;
    if (!read_int32(count, in))
        return false;
    if (!in.fits(count, entry_bytes))
        return false;
    if (count > 0)
        merger.reserve(static_cast<std::size_t>(count));
    for (std::int32_t done = 0; done < count;) {
        const std::int32_t batch = std::min(count - done, kEntryBatch);
        const std::uint8_t* p = in.take(static_cast<std::size_t>(batch) * entry_bytes);
        if (p == nullptr)
            return false;
        for (std::int32_t i = 0; i < batch; ++i) {
            SquareMention m;
            if (i + kAhead < batch) {
                make(p + static_cast<std::size_t>(i + kAhead) * entry_bytes, m);
                merger.prefetch(m.loc);
            }
            make(p + static_cast<std::size_t>(i) * entry_bytes, m);
            merger.add(m);
        }
        done += batch;
    }
    report_count(report, count, words);
    return true;
}

// Resources: a value, then a location.
bool read_resources(KoltCursor& in, SquareMentionMerger& merger, ReportText& report) {
    return read_square_list(in, merger, kResourceBytes, report, "Resources",
                            [](const std::uint8_t* p, SquareMention& m) {
                                m.kind = SquareMention::Kind::resource;
                                m.value = kolt_be32(p);
                                m.loc = Loc{kolt_be16(p + 4), kolt_be16(p + 6)};
                            });
}

// Roads, mines and wasteland: locations, each marked.
bool read_marked_squares(KoltCursor& in, SquareMentionMerger& merger, SquareMention::Kind kind,
                         ReportText& report, std::string_view words) {
    return read_square_list(in, merger, kLocBytes, report, words,
                            [kind](const std::uint8_t* p, SquareMention& m) {
                                m.kind = kind;
                                m.loc = Loc{kolt_be16(p), kolt_be16(p + 2)};
                            });
}

// CTF spawns and KOTH squares: a count, then that many locations skipped without being read.
bool skip_square_list(KoltCursor& in, ReportText& report, std::string_view words) {
    std::int32_t count = 0;
    if (!read_int32(count, in))
        return false;
    // The product's own rule for hostile files: a negative count, which would move the stream
    // backwards, is refused.
    if (count < 0)
        return false;
    if (!skip_entries(in, count, kLocBytes))
        return false;
    report_count(report, count, words);
    return true;
}

bool skip_location_strings(KoltCursor& in) {
    std::int32_t count = 0;
    if (!read_int32(count, in))
        return false;
    if (!in.fits(count, kLocStringMinBytes))
        return false;
    KoltString text;
    for (std::int32_t i = 0; i < count; ++i) {
        Loc loc;
        if (!read_loc(loc, in) || !read_string(text, in))
            return false;
    }
    return true;
}

bool read_square_lists(KoltCursor& in, YORLData& model, ReportText& report) {
    using Kind = SquareMention::Kind;
    SquareMentionMerger merger(model);
    if (!read_resources(in, merger, report) ||
        !read_marked_squares(in, merger, Kind::road, report, "Road Squares") ||
        !read_marked_squares(in, merger, Kind::mine, report, "Mines") ||
        !skip_square_list(in, report, "CTF Spawn Locations") ||
        !skip_square_list(in, report, "KOTH Region Squares") ||
        !read_marked_squares(in, merger, Kind::wasteland, report, "Wasteland Squares")) {
        return false;
    }
    merger.finish();
    return skip_location_strings(in);
}

// A city marks its square in the grid: a write to memory far from anything touched lately, which
// waits for that memory. The unit records a few places ahead in the cursor's window are looked at
// before their turn, and the squares of their cities asked for, so that each write finds its
// memory on the way.
class CitySquareLookahead {
  public:
    explicit CitySquareLookahead(const YORLData& model)
        : grid_(model.grid.empty() ? nullptr : model.grid.data()),
          width_(static_cast<std::size_t>(std::max(model.width, 0))),
          height_(static_cast<std::size_t>(std::max(model.height, 0))) {}

    // Before the next record is taken: looks at records until kRecords are ahead.
    void look(const KoltCursor& in) {
        while (grid_ != nullptr && records_ < kRecords) {
            const std::uint8_t* p = in.peek(bytes_ + kUnitMinBytes);
            if (p == nullptr)
                return;
            p += bytes_;
            const std::int32_t name_length = kolt_be32(p + 34);
            if (name_length < 0)
                return;
            const std::size_t x = kolt_be16(p + 4);
            const std::size_t y = kolt_be16(p + 6);
            if (BasicId(static_cast<std::uint32_t>(kolt_be32(p + 30))) == ID_CI && x < width_ &&
                y < height_) {
                __builtin_prefetch(grid_ + y * width_ + x, 1);
            }
            bytes_ += kUnitMinBytes + static_cast<std::size_t>(name_length);
            ++records_;
        }
    }
    // After a record of `bytes` bytes was taken: the first one looked at, if any.
    void taken(std::size_t bytes) {
        if (records_ == 0)
            return;
        bytes_ -= bytes;
        --records_;
    }

  private:
    static constexpr int kRecords = 8;
    const char* grid_;
    std::size_t width_;
    std::size_t height_;
    std::size_t bytes_ = 0;  // from the cursor to the first record not looked at
    int records_ = 0;        // looked at and not yet taken
};

bool read_unit_section(KoltCursor& in, YORLData& model, ReportText& report) {
    std::int64_t capitals = 0;
    std::int64_t importants = 0;
    KoltTypeCounts types;

    std::int32_t unit_count = 0;
    if (!read_int32(unit_count, in))
        return false;
    if (!in.fits(unit_count, kUnitMinBytes))
        return false;
    CitySquareLookahead lookahead(model);
    for (std::int32_t i = 0; i < unit_count; ++i) {
        lookahead.look(in);
        // The fixed fields and the name's length in one piece, then the name's bytes, which the
        // model copies before the next take.
        const std::uint8_t* p = in.take(kUnitMinBytes);
        if (p == nullptr)
            return false;
        const std::int32_t type = kolt_be32(p + 30);
        const std::int32_t name_length = kolt_be32(p + 34);
        ObjectDesc desc;
        desc.id = kolt_be32(p);
        desc.loc = Loc{kolt_be16(p + 4), kolt_be16(p + 6)};
        desc.status = kolt_be32(p + 8);
        desc.owner = kolt_be32(p + 12);
        desc.holder = kolt_be32(p + 16);
        desc.capital = p[20] != 0;
        desc.important = p[21] != 0;
        desc.e_value = kolt_be32(p + 22);
        desc.city_unit_code = BasicId(static_cast<std::uint32_t>(kolt_be32(p + 26)));
        desc.type = BasicId(static_cast<std::uint32_t>(type));

        // An absent name (length 0) becomes the empty text (the product's own rule); a name is
        // the text up to its terminator, never past the stored bytes. A negative length, or one
        // beyond the file, fails like any unreadable string.
        if (name_length < 0)
            return false;
        if (name_length > 0) {
            const std::uint8_t* name = in.take(static_cast<std::size_t>(name_length));
            if (name == nullptr)
                return false;
            desc.name = kolt_text(reinterpret_cast<const char*>(name),
                                  static_cast<std::size_t>(name_length));
        }
        lookahead.taken(kUnitMinBytes + static_cast<std::size_t>(name_length));

        // Every record is counted, whatever the model does with it (FG and SP are dropped).
        if (desc.important)
            ++importants;
        ++types[type];
        if (desc.capital)
            ++capitals;
        model.add_object(desc);
    }
    if (unit_count != 0)
        report_units(report, unit_count, capitals, importants, types);
    return true;
}

void complete_scenario(const ScenarioPrefix& prefix, YORLData& model, ReportText& report) {
    report_players(report, static_cast<std::int64_t>(prefix.players.size()),
                   prefix.description.has_value(), kolt_text(prefix.description));
    model.set_description(prefix.description ? kolt_text(prefix.description) : kDefaultDescription);
    for (const KoltPlayer& p : prefix.players) {
        model.players.push_back(PlayerEntry{p.color_t.r, p.color_t.g, p.color_t.b, p.color_b.r,
                                            p.color_b.g, p.color_b.b, p.bp});
    }
    for (const CityRecord& city : model.cities) {
        if (city.owner >= 0) {
            model.scenario_cities.push_back(ScenarioCity{city.gid, city.owner, city.capital, 0});
        }
    }
}

}  // namespace

bool read_kolt_file(KoltCursor& in, bool is_scenario, YORLData& model, ReportText& report) {
    ScenarioPrefix prefix;
    if (is_scenario && !read_scenario_prefix(in, prefix))
        return false;

    MapHeader header;
    if (!read_map_header(in, header, report))
        return false;
    if (!read_terrain(in, header, model))
        return false;
    if (!read_square_lists(in, model, report))
        return false;
    // Without a unit database the map body ends after the location strings, whatever follows.
    if (header.unit_database && !read_unit_section(in, model, report))
        return false;

    if (is_scenario)
        complete_scenario(prefix, model, report);
    return true;
}

bool read_kolt_bytes(std::span<const std::uint8_t> bytes, KoltFileKind kind, YORLData& model,
                     ReportText& report) {
    KoltCursor in(bytes);
    return read_kolt_file(in, kind == KoltFileKind::scenario, model, report);
}
