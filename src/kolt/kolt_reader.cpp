// Reads a KOLT file front to back in this order: scenario prefix, map header,
// terrain, square lists, unit section, scenario completion.
#include "kolt/kolt_reader.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "kolt/kolt_report.h"
#include "kolt/terrain_grid.h"

namespace {

// The smallest size in the file of one entry of each list, which its count is checked against
// (read_count).
constexpr std::size_t kPlayerMinBytes = 18;  // bp, player_aux, two colour triples, type_count
constexpr std::size_t kTypeCodeBytes = 4;
constexpr std::size_t kTripleBytes = 12;
constexpr std::size_t kTerrainCodeBytes = 2;
constexpr std::size_t kResourceBytes = 8;
constexpr std::size_t kLocBytes = 4;
constexpr std::size_t kLocStringMinBytes = 8;  // a location and a string length
// A unit record: id, location, status, owner, aboard, capital, important, e-value, production,
// type, then the name as a string.
constexpr std::size_t kUnitMinBytes = 38;  // every field and the name's length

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
    std::uint64_t width_at = 0;  // the offset of the width; the height follows it
    std::uint8_t wrap_we = 0;
    std::uint8_t wrap_ns = 0;
};

// A failure where the stream ends, at the position reading stopped.
KoltFailure stream_ends(const KoltCursor& in) {
    return kolt_stream_ends(in.position());
}

// Reads the count of a list whose entries take at least entry_bytes each. The count is checked
// against the bytes left before the reader loops over it or allocates for it, so a count of two
// billion in a 100-byte file is refused at once, for what it is, rather than failing at the end
// of the file as an early end. A count of 0 or less has no entries; refuse_negative refuses it
// instead (for a count that would move the stream backwards).
[[nodiscard]] KoltFailure read_count(KoltCursor& in, std::int32_t& count, KoltField field,
                                     std::size_t entry_bytes, bool refuse_negative = false) {
    if (!read_int32(count, in))
        return stream_ends(in);
    const std::uint64_t at = in.position() - 4;  // a refused count is said at its first byte
    if (refuse_negative && count < 0)
        return kolt_refusal(KoltFailureKind::negative, field, count, at);
    if (!in.fits(count, entry_bytes)) {
        KoltFailure failure = kolt_refusal(KoltFailureKind::beyond_file, field, count, at);
        failure.left = in.remaining();
        return failure;
    }
    return {};
}

// Skips count entries of entry_bytes each, a count that fits the bytes left.
[[nodiscard]] KoltFailure skip_entries(KoltCursor& in, std::int32_t count,
                                       std::size_t entry_bytes) {
    if (count > 0 && !in.skip(static_cast<std::size_t>(count) * entry_bytes))
        return stream_ends(in);
    return {};
}

[[nodiscard]] KoltFailure read_player(KoltCursor& in, KoltPlayer& player) {
    std::int32_t player_aux = 0;
    if (!read_int32(player.bp, in) || !read_int32(player_aux, in) ||
        !read_rgb(player.color_t, in) || !read_rgb(player.color_b, in)) {
        return stream_ends(in);
    }
    std::int32_t type_count = 0;
    if (KoltFailure f = read_count(in, type_count, KoltField::type_count, kTypeCodeBytes);
        f.failed()) {
        return f;
    }
    return skip_entries(in, type_count, kTypeCodeBytes);  // type_list: read and not used
}

[[nodiscard]] KoltFailure read_scenario_prefix(KoltCursor& in, ScenarioPrefix& prefix) {
    std::int32_t player_count = 0;
    if (KoltFailure f = read_count(in, player_count, KoltField::player_count, kPlayerMinBytes);
        f.failed()) {
        return f;
    }
    if (player_count > 0)
        prefix.players.reserve(static_cast<std::size_t>(player_count));
    for (std::int32_t i = 0; i < player_count; ++i) {
        KoltPlayer player;
        if (KoltFailure f = read_player(in, player); f.failed())
            return f;
        prefix.players.push_back(player);
    }

    std::int32_t triple_count = 0;
    if (KoltFailure f = read_count(in, triple_count, KoltField::triple_count, kTripleBytes);
        f.failed()) {
        return f;
    }
    if (KoltFailure f = skip_entries(in, triple_count, kTripleBytes); f.failed())
        return f;  // read and not used

    return read_string(prefix.description, in, KoltField::description);
}

[[nodiscard]] KoltFailure read_map_header(KoltCursor& in, MapHeader& header, ReportText& report) {
    if (KoltFailure f = read_string(header.terrain_database, in, KoltField::terrain_database);
        f.failed()) {
        return f;
    }
    report_database(report, "Terrain Database: ", header.terrain_database.has_value(),
                    kolt_text(header.terrain_database));
    if (KoltFailure f = read_string(header.unit_database, in, KoltField::unit_database);
        f.failed()) {
        return f;
    }
    report_database(report, "Unit Database: ", header.unit_database.has_value(),
                    kolt_text(header.unit_database));

    header.width_at = in.position();
    if (!read_int32(header.width, in) || !read_int32(header.height, in) ||
        !read_byte(header.wrap_we, in) || !read_byte(header.wrap_ns, in)) {
        return stream_ends(in);
    }
    report_size(report, header.width, header.height, header.wrap_we, header.wrap_ns);
    return {};
}

// The grid is taken in strips of kStrip columns (a cache line of each row), so that the codes of
// a strip are all the cursor needs at once, however large the map.
constexpr std::size_t kStrip = 64;
// The most bytes of codes taken at once: a strip, or a part of a column of a map too high for a
// whole column, so that the cursor's window stays this small whatever the map's shape.
constexpr std::size_t kStripBytes = std::size_t{1} << 20;

// The product's own rules for hostile files: a negative width or height, or a width or height
// of 0 while the other is not 0 (no squares, but up to two billion empty rows in the document),
// is refused; so is a grid that needs more bytes than remain, before the model's grid is
// allocated.
[[nodiscard]] KoltFailure check_map_size(const KoltCursor& in, const MapHeader& header) {
    const std::uint64_t height_at = header.width_at + 4;
    if (header.width < 0)
        return kolt_refusal(KoltFailureKind::negative, KoltField::width, header.width,
                            header.width_at);
    if (header.height < 0)
        return kolt_refusal(KoltFailureKind::negative, KoltField::height, header.height, height_at);
    // The refused side is the one that is not 0; other holds the side that is.
    if (header.width == 0 && header.height != 0)
        return kolt_refusal(KoltFailureKind::no_squares, KoltField::height, header.height,
                            height_at);
    if (header.height == 0 && header.width != 0)
        return kolt_refusal(KoltFailureKind::no_squares, KoltField::width, header.width,
                            header.width_at);
    const std::uint64_t squares = std::uint64_t{static_cast<std::uint32_t>(header.width)} *
                                  std::uint64_t{static_cast<std::uint32_t>(header.height)};
    if (!in.fits(static_cast<std::int64_t>(squares), kTerrainCodeBytes)) {
        KoltFailure failure = kolt_refusal(KoltFailureKind::beyond_file, KoltField::terrain,
                                           header.width, in.position());
        failure.other = header.height;
        failure.left = in.remaining();
        return failure;
    }
    return {};
}

[[nodiscard]] KoltFailure read_terrain(KoltCursor& in, const MapHeader& header, YORLData& model) {
    if (KoltFailure f = check_map_size(in, header); f.failed())
        return f;
    const auto width = static_cast<std::size_t>(header.width);
    const auto height = static_cast<std::size_t>(header.height);

    model.init_grid(header.width, header.height, header.wrap_we, header.wrap_ns);
    // A tall map takes fewer columns at a time, so that a strip still fits the cursor's window.
    const std::size_t strip = std::clamp<std::size_t>(
        kStripBytes / (kTerrainCodeBytes * std::max<std::size_t>(height, 1)), 1, kStrip);
    // A column higher than a strip's bytes is taken a part at a time, each part placed as a
    // column of that many rows starting at its first row.
    const std::size_t rows = std::min(height, kStripBytes / kTerrainCodeBytes);
    for (std::size_t c0 = 0; c0 < width; c0 += strip) {
        const std::size_t columns = std::min(strip, width - c0);
        if (rows == height) {
            const std::uint8_t* codes = in.take(columns * height * kTerrainCodeBytes);
            if (codes == nullptr)
                return stream_ends(in);
            place_terrain_columns(codes, c0, columns, width, height, model.grid.data());
            continue;
        }
        for (std::size_t r0 = 0; r0 < height; r0 += rows) {
            const std::size_t part = std::min(rows, height - r0);
            const std::uint8_t* codes = in.take(part * kTerrainCodeBytes);
            if (codes == nullptr)
                return stream_ends(in);
            place_terrain_columns(codes, c0, 1, width, part, model.grid.data() + r0 * width);
        }
    }
    return {};
}

// The square lists go into the model's square details entry by entry.

// Resources: a count, then that many entries of a value and a location.
[[nodiscard]] KoltFailure read_resources(KoltCursor& in, YORLData& model, ReportText& report) {
    std::int32_t count = 0;
    if (KoltFailure f = read_count(in, count, KoltField::resource_count, kResourceBytes);
        f.failed()) {
        return f;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t value = 0;
        Loc loc;
        if (!read_int32(value, in) || !read_loc(loc, in))
            return stream_ends(in);
        model.set_resource(value, loc);
    }
    report_count(report, count, "Resources");
    return {};
}

// Roads, mines and wasteland: a count, then that many locations, each marked by mark.
[[nodiscard]] KoltFailure read_marked_squares(KoltCursor& in, YORLData& model,
                                              void (YORLData::*mark)(Loc), ReportText& report,
                                              KoltField field, std::string_view words) {
    std::int32_t count = 0;
    if (KoltFailure f = read_count(in, count, field, kLocBytes); f.failed())
        return f;
    for (std::int32_t i = 0; i < count; ++i) {
        Loc loc;
        if (!read_loc(loc, in))
            return stream_ends(in);
        (model.*mark)(loc);
    }
    report_count(report, count, words);
    return {};
}

// CTF spawns and KOTH squares: a count, then that many locations skipped without being read.
[[nodiscard]] KoltFailure skip_square_list(KoltCursor& in, ReportText& report, KoltField field,
                                           std::string_view words) {
    std::int32_t count = 0;
    // The product's own rule for hostile files: a negative count, which would move the stream
    // backwards, is refused.
    if (KoltFailure f = read_count(in, count, field, kLocBytes, true); f.failed())
        return f;
    if (KoltFailure f = skip_entries(in, count, kLocBytes); f.failed())
        return f;
    report_count(report, count, words);
    return {};
}

[[nodiscard]] KoltFailure skip_location_strings(KoltCursor& in) {
    std::int32_t count = 0;
    if (KoltFailure f = read_count(in, count, KoltField::loc_string_count, kLocStringMinBytes);
        f.failed()) {
        return f;
    }
    KoltString text;
    for (std::int32_t i = 0; i < count; ++i) {
        Loc loc;
        if (!read_loc(loc, in))
            return stream_ends(in);
        if (KoltFailure f = read_string(text, in, KoltField::loc_string); f.failed())
            return f;
    }
    return {};
}

[[nodiscard]] KoltFailure read_square_lists(KoltCursor& in, YORLData& model, ReportText& report) {
    if (KoltFailure f = read_resources(in, model, report); f.failed())
        return f;
    if (KoltFailure f = read_marked_squares(in, model, &YORLData::set_road, report,
                                            KoltField::road_count, "Road Squares");
        f.failed()) {
        return f;
    }
    if (KoltFailure f = read_marked_squares(in, model, &YORLData::set_mine, report,
                                            KoltField::mine_count, "Mines");
        f.failed()) {
        return f;
    }
    if (KoltFailure f =
            skip_square_list(in, report, KoltField::ctf_spawn_count, "CTF Spawn Locations");
        f.failed()) {
        return f;
    }
    if (KoltFailure f =
            skip_square_list(in, report, KoltField::koth_square_count, "KOTH Region Squares");
        f.failed()) {
        return f;
    }
    if (KoltFailure f = read_marked_squares(in, model, &YORLData::set_wasteland, report,
                                            KoltField::wasteland_count, "Wasteland Squares");
        f.failed()) {
        return f;
    }
    return skip_location_strings(in);
}

// One unit record into desc; name receives the name's stored bytes, which desc.name borrows.
[[nodiscard]] KoltFailure read_unit(KoltCursor& in, ObjectDesc& desc, std::int32_t& type,
                                    KoltString& name) {
    std::int32_t production = 0;
    std::uint8_t capital = 0;
    std::uint8_t important = 0;
    if (!read_int32(desc.id, in) || !read_loc(desc.loc, in) || !read_int32(desc.status, in) ||
        !read_int32(desc.owner, in) || !read_int32(desc.holder, in) || !read_byte(capital, in) ||
        !read_byte(important, in) || !read_int32(desc.e_value, in) || !read_int32(production, in) ||
        !read_int32(type, in)) {
        return stream_ends(in);
    }
    desc.capital = capital != 0;
    desc.important = important != 0;
    desc.city_unit_code = BasicId(static_cast<std::uint32_t>(production));
    desc.type = BasicId(static_cast<std::uint32_t>(type));
    // An absent name (length 0) becomes the empty text (the product's own rule); a name is the
    // text up to its terminator, never past the stored bytes. A negative length, or one beyond
    // the file, is refused like any unreadable string.
    if (KoltFailure f = read_string(name, in, KoltField::unit_name); f.failed())
        return f;
    desc.name = kolt_text(name);
    return {};
}

// The report lists one line per unit type in ascending order, each line at least 4 bytes (a
// digit, a space, the line end): no more lines than this fit in a report, so only the lowest
// types need counts.
constexpr std::size_t kReportedTypesMax = ReportText::kMaxLength / 4 + 1;

[[nodiscard]] KoltFailure read_unit_section(KoltCursor& in, YORLData& model, KoltUnits keep,
                                            ReportText& report) {
    std::int64_t capitals = 0;
    std::int64_t importants = 0;
    KoltTypeCounts types;

    std::int32_t unit_count = 0;
    if (KoltFailure f = read_count(in, unit_count, KoltField::unit_count, kUnitMinBytes);
        f.failed()) {
        return f;
    }
    KoltString name;  // one buffer for every name
    for (std::int32_t i = 0; i < unit_count; ++i) {
        ObjectDesc desc;
        std::int32_t type = 0;
        if (KoltFailure f = read_unit(in, desc, type, name); f.failed())
            return f;

        // Every record is counted, whatever the model does with it (FG and SP are dropped), and
        // whether or not it is kept. A type above every type the report can show is dropped.
        if (desc.important)
            ++importants;
        ++types[type];
        if (types.size() > kReportedTypesMax)
            types.erase(std::prev(types.end()));
        if (desc.capital)
            ++capitals;
        if (keep == KoltUnits::all || desc.type == ID_CI)
            model.add_object(desc);
    }
    if (unit_count != 0)
        report_units(report, unit_count, capitals, importants, types);
    return {};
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

KoltFailure read_kolt_file(KoltCursor& in, bool is_scenario, YORLData& model, ReportText& report,
                           KoltUnits keep) {
    // Each part's failure is said with the part it stopped in.
    const auto in_part = [](KoltFailure failure, KoltPart part) {
        failure.part = part;
        return failure;
    };
    ScenarioPrefix prefix;
    if (is_scenario) {
        if (KoltFailure f = read_scenario_prefix(in, prefix); f.failed())
            return in_part(f, KoltPart::players);
    }

    MapHeader header;
    if (KoltFailure f = read_map_header(in, header, report); f.failed())
        return in_part(f, KoltPart::header);
    if (KoltFailure f = read_terrain(in, header, model); f.failed())
        return in_part(f, KoltPart::terrain);
    if (KoltFailure f = read_square_lists(in, model, report); f.failed())
        return in_part(f, KoltPart::square_lists);
    // Without a unit database the map body ends after the location strings, whatever follows.
    if (header.unit_database) {
        if (KoltFailure f = read_unit_section(in, model, keep, report); f.failed())
            return in_part(f, KoltPart::units);
    }

    if (is_scenario)
        complete_scenario(prefix, model, report);
    return {};
}
