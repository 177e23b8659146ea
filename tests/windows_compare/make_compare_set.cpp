// Writes the files that scripts/compare-windows converts with the Linux and the Windows build of
// yorl-convert: valid KOLT and VARN maps and scenarios made with the test builders, and damaged
// ones made from them (cut short, wrong counts, changed and garbage bytes, hostile sizes and
// offsets). Everything is drawn from fixed seeds, so every run writes the same bytes.
//
// Usage: make_compare_set DIR. Writes, under DIR:
//   set/     a few hundred files, flat, converted as one folder argument
//   tree/    a few files in nested folders, for --recursive
//   names/   files with non-ASCII names
//   masked/  packed VARN files made with another scramble mask, for --scramble-mask
//   clash/   two sources that write the same document
//   empty/   a folder with nothing to convert
// File names are valid on Windows and unique whatever the letter case.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/kolt_builder.h"
#include "support/varn_builder.h"

namespace fs = std::filesystem;
using namespace test_support;

namespace {

// Must differ from kVarnMask, which packing() uses by default; if the two were equal, the masked
// folder would hold ordinary packed files.
constexpr std::uint8_t kOtherMask = 0x33;

// Writes named files into one folder.
class Folder {
  public:
    // create_directories also makes missing parents and accepts a folder that is already there, so
    // nested folders such as tree/b/c can be opened in any order. Nothing is removed, so files
    // from an earlier run into the same DIR stay.
    explicit Folder(fs::path dir) : dir_(std::move(dir)) { fs::create_directories(dir_); }
    void put(const std::string& name, const std::string& bytes) const {
        write_file((dir_ / name).string(), bytes);
    }
    const fs::path& path() const { return dir_; }

  private:
    fs::path dir_;
};

// Numbers drawn from a fixed seed.
class Random {
  public:
    // The C++ standard fixes the number sequence of mt19937 for a given seed, and below() and
    // byte() reduce it directly instead of going through a library distribution, whose results may
    // differ between implementations. Each call of either takes exactly one number from the
    // engine, so adding or removing a call changes everything drawn after it.
    explicit Random(unsigned seed) : engine_(seed) {}
    /// A number from 0 to n - 1.
    unsigned below(std::size_t n) { return static_cast<unsigned>(engine_() % n); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(engine_() & 0xFF); }

  private:
    std::mt19937 engine_;
};

// Takes one engine number per byte, so the count also decides how far the shared sequence moves on
// for later callers. A count of zero gives an empty string and draws nothing.
std::string random_bytes(Random& rng, std::size_t count) {
    std::string out(count, '\0');
    for (char& c : out)
        c = static_cast<char>(rng.byte());
    return out;
}

// ---- KOLT ----------------------------------------------------------------------------------

const std::uint16_t kKoltTerrain[] = {'C', 'N', 'f', 'h', 'M', 'r', 's', 'D', 'E', 'K', 'S', 'P'};
// Three chars each: two letters and the closing zero that a string literal needs.
const char kKoltTypes[][3] = {"IN", "AR", "CI", "TR", "DD", "FG", "FI", "SP", "BB", "SU"};

// Both sizes must be at least 1, because below() divides by its argument. The braces evaluate left
// to right, so the number for the width is always drawn before the one for the height.
KoltLoc random_loc(Random& rng, int width, int height) {
    return {static_cast<std::uint16_t>(rng.below(static_cast<unsigned>(width))),
            static_cast<std::uint16_t>(rng.below(static_cast<unsigned>(height)))};
}

// A map of the given size with every kind of list filled at random. An odd code now and then
// (one the reader does not know) and names with bytes beyond ASCII are part of it.
KoltMapFields random_kolt_map(Random& rng, int width, int height) {
    KoltMapFields m;
    m.terrain_database = rng.below(2) ? "HCDB" : "Archipelago Terrain";
    m.wrap_we = static_cast<std::uint8_t>(rng.below(2));
    m.wrap_ns = static_cast<std::uint8_t>(rng.below(2));
    // Has to come before the loop below, which only fills the terrain entries that exist by then.
    m.set_size(width, height);
    for (std::uint16_t& code : m.terrain) {
        // About one square in fifty gets any 16-bit value, which may by chance still be a known
        // code; the others get one from kKoltTerrain.
        code = rng.below(50) == 0 ? static_cast<std::uint16_t>(rng.below(0x10000))
                                  : kKoltTerrain[rng.below(std::size(kKoltTerrain))];
    }
    // Gives 0 to most, both included, so some(6) has seven outcomes and a list can come out empty.
    // The loops count down from a single draw; calling it in a loop condition would draw a new
    // limit on each pass.
    const auto some = [&](unsigned most) { return rng.below((most + 1)); };
    for (unsigned i = some(6); i > 0; --i)
        m.resources.push_back(
            {static_cast<std::int32_t>(rng.below(9)), random_loc(rng, width, height)});
    // The lists are filled in this order from one random sequence, so reordering them changes the
    // bytes of every map drawn.
    for (std::vector<KoltLoc>* list :
         {&m.roads, &m.mines, &m.ctf_spawns, &m.koth_squares, &m.wasteland}) {
        for (unsigned i = some(8); i > 0; --i)
            list->push_back(random_loc(rng, width, height));
    }
    // Covers the awkward texts: bytes beyond ASCII, an empty string, a line break written as CR
    // LF, and two bytes that are not valid UTF-8.
    const char* const notes[] = {"note", "Fort Élan", "", "line one\r\nline two", "\xff\xfe"};
    for (unsigned i = some(3); i > 0; --i)
        m.loc_strings.push_back(
            {random_loc(rng, width, height), notes[rng.below(std::size(notes))]});
    const char* const names[] = {"Harbour", "Carrier One", "Ürümqi", "", "\x80\x81\x82"};
    const unsigned units = some(20);
    for (unsigned i = 0; i < units; ++i) {
        KoltUnitFields u;
        // The id equals the unit's place in the list, which is the range the aboard values below
        // are drawn from.
        u.id = static_cast<std::int32_t>(i);
        u.loc = random_loc(rng, width, height);
        u.type = kolt_code(kKoltTypes[rng.below(std::size(kKoltTypes))]);
        u.production = kolt_code(kKoltTypes[rng.below(std::size(kKoltTypes))]);
        // Runs from -1 to 6: a draw of 0 becomes -1 and a draw of 7 becomes 6.
        u.owner = static_cast<std::int32_t>(rng.below(8)) - 1;
        // A unit can only be aboard one with a lower number, so the links never form a loop; unit
        // 5 can name 0 to 4. The test for i > 0 comes first because below(0) would divide by zero.
        // -1 means aboard nothing.
        u.aboard = i > 0 && rng.below(4) == 0 ? static_cast<std::int32_t>(rng.below(i)) : -1;
        u.status = static_cast<std::int32_t>(rng.below(4));
        u.capital = static_cast<std::uint8_t>(rng.below(5) == 0);
        u.important = static_cast<std::uint8_t>(rng.below(4) == 0);
        u.e_value = static_cast<std::int32_t>(rng.below(200));
        // An absent name and an empty one are different inputs, so both can occur: a third of the
        // units get the absent form, and "" is also among the names.
        u.name =
            rng.below(3) == 0 ? KoltText::absent() : KoltText(names[rng.below(std::size(names))]);
        m.units.push_back(u);
    }
    return m;
}

// Draws the map first and then the scenario parts from the same engine. Every list may be empty:
// there are 0 to 4 players with 0 to 3 types each, and 0 to 2 triples. Callers that need a player
// must add one themselves.
KoltScenarioFields random_kolt_scenario(Random& rng, int width, int height) {
    KoltScenarioFields s;
    s.map = random_kolt_map(rng, width, height);
    for (unsigned i = rng.below(5); i > 0; --i) {
        KoltPlayerFields p;
        p.bp = static_cast<std::int32_t>(rng.below(10));
        p.color_t = {rng.byte(), rng.byte(), 0};
        for (unsigned t = rng.below(4); t > 0; --t)
            p.type_list.push_back(kolt_code(kKoltTypes[rng.below(std::size(kKoltTypes))]));
        s.players.push_back(p);
    }
    for (unsigned i = rng.below(3); i > 0; --i)
        s.triples.push_back({1, static_cast<std::int32_t>(rng.below(9)), -1});
    const char* const descriptions[] = {"Hold the pass.", "Two lines\r\nof briefing",
                                        "Überfall auf die Küste", ""};
    // One scenario in four has no description at all, which is distinct from the empty description
    // in the list.
    s.description = rng.below(4) == 0 ? KoltText::absent()
                                      : KoltText(descriptions[rng.below(std::size(descriptions))]);
    return s;
}

// Each list count of a map set to values that do not match what follows; bytes_of makes the
// file (a map, or a scenario around the map).
void kolt_count_cases(const Folder& out, const std::string& stem, const std::string& ext,
                      const KoltMapFields& base,
                      const std::function<std::string(const KoltMapFields&)>& bytes_of) {
    // Ties together the word used in the file name, the member that overrides the written count,
    // and the true length of the list in base. The pointer to member lets one loop handle all the
    // lists.
    struct Field {
        const char* name;
        std::optional<std::int32_t> KoltMapFields::*count;
        std::size_t size;
    };
    const Field fields[] = {
        {"resources", &KoltMapFields::resource_count, base.resources.size()},
        {"roads", &KoltMapFields::road_count, base.roads.size()},
        {"mines", &KoltMapFields::mine_count, base.mines.size()},
        {"ctf", &KoltMapFields::ctf_spawn_count, base.ctf_spawns.size()},
        {"koth", &KoltMapFields::koth_square_count, base.koth_squares.size()},
        {"wasteland", &KoltMapFields::wasteland_count, base.wasteland.size()},
        {"strings", &KoltMapFields::loc_string_count, base.loc_strings.size()},
        {"units", &KoltMapFields::unit_count, base.units.size()},
    };
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    for (const Field& f : fields) {
        const auto size = static_cast<std::int32_t>(f.size);
        // With three roads the counts are 4, 2, -1 and the two ends of the 32-bit range. For an
        // empty list minus1 is also -1, so that file has the same bytes as the negative one.
        const std::pair<const char*, std::int32_t> values[] = {{"plus1", size + 1},
                                                               {"minus1", size - 1},
                                                               {"negative", -1},
                                                               {"huge", kMax},
                                                               {"min", kMin}};
        for (const auto& [value_name, value] : values) {
            // Starts again from base, so each file has one wrong count and the rest of it is
            // intact.
            KoltMapFields m = base;
            m.*f.count = value;
            out.put(stem + "-count-" + f.name + "-" + value_name + ext, bytes_of(m));
        }
    }
}

// Sizes and string lengths that claim far more than the file holds.
void kolt_hostile_cases(const Folder& out, const KoltMapFields& base) {
    struct Size {
        const char* name;
        std::int32_t width;
        std::int32_t height;
    };
    // Several of these are chosen for their product. In 32 bits 65536 x 65536 and 0x40000000 x 4
    // both wrap to 0, and 65536 x 65537 wraps to 65536, which looks like a plausible size. -1 x -1
    // gives 1, so a check on the product alone would let it through.
    const Size sizes[] = {{"max-by-max", 0x7FFFFFFF, 0x7FFFFFFF},
                          {"65536-square", 65536, 65536},
                          {"wide", 0x40000000, 4},
                          {"negative-width", -5, 10},
                          {"negative-both", -1, -1},
                          {"zero-width", 0, 10},
                          {"zero-height", 10, 0},
                          {"overflow-32", 65536, 65537}};
    for (const Size& s : sizes) {
        KoltMapFields m = base;
        m.width = s.width;  // the grid stays as it was: far too short, or too long
        m.height = s.height;
        out.put(std::string("kolt-map-size-") + s.name + ".kol", kolt_map_bytes(m));
    }
    // The lengths also become part of the file names, so they must stay distinct.
    const std::int32_t lengths[] = {0x7FFFFFFF, -1, 1 << 30, 70000};
    for (std::int32_t length : lengths) {
        KoltMapFields m = base;
        m.terrain_database.length_override = length;
        out.put("kolt-map-terrain-db-length-" + std::to_string(length) + ".kol", kolt_map_bytes(m));
        // Puts the first text back as it was, so that only the unit database length is wrong in
        // the next file.
        m = base;
        m.unit_database.length_override = length;
        out.put("kolt-map-unit-db-length-" + std::to_string(length) + ".kol", kolt_map_bytes(m));
        // back() on an empty list is undefined, and random maps may have no units; in that case
        // the unit name files are left out.
        if (!m.units.empty()) {
            m = base;
            m.units.back().name.length_override = length;
            out.put("kolt-map-unit-name-length-" + std::to_string(length) + ".kol",
                    kolt_map_bytes(m));
        }
    }
    KoltMapFields unterminated = base;
    unterminated.terrain_database = KoltText::raw("no terminator");
    out.put("kolt-map-unterminated-text.kol", kolt_map_bytes(unterminated));
    KoltMapFields embedded = base;
    // The length 6 is needed: built from the literal alone, the string would end at the first zero
    // and hold just "HC".
    embedded.terrain_database = KoltText::raw(std::string("HC\0DB\0", 6));
    out.put("kolt-map-embedded-zero.kol", kolt_map_bytes(embedded));
}

// Claims impossible or excessive counts for players, triples and one player's types, and the same
// numbers as a description length. Each file starts from a fresh copy of base and has a single
// wrong value.
void kolt_scenario_hostile_cases(const Folder& out, const KoltScenarioFields& base) {
    const std::int32_t counts[] = {-1, std::numeric_limits<std::int32_t>::max(), 1000,
                                   std::numeric_limits<std::int32_t>::min()};
    for (std::int32_t n : counts) {
        // Spells the sign as "neg", so -1 gives neg1. The value is widened to 64 bits before it is
        // negated because the smallest 32-bit number has no positive counterpart in 32 bits; it
        // comes out as neg2147483648.
        const std::string value =
            n < 0 ? "neg" + std::to_string(-static_cast<std::int64_t>(n)) : std::to_string(n);
        KoltScenarioFields s = base;
        s.player_count = n;
        out.put("kolt-scn-players-" + value + ".kos", kolt_scenario_bytes(s));
        s = base;
        s.triple_count = n;
        out.put("kolt-scn-triples-" + value + ".kos", kolt_scenario_bytes(s));
        // The type count belongs to a player, so these files need at least one. write_set makes
        // sure of that before it calls.
        if (!base.players.empty()) {
            s = base;
            s.players.front().type_count = n;
            out.put("kolt-scn-types-" + value + ".kos", kolt_scenario_bytes(s));
        }
        s = base;
        s.description.length_override = n;
        out.put("kolt-scn-description-" + value + ".kos", kolt_scenario_bytes(s));
    }
}

// ---- VARN ----------------------------------------------------------------------------------

VarnScenarioDesc random_varn_scenario(Random& rng, int width, int height, int units) {
    // Width and height are stored in one byte each, so they must lie between 1 and 255: zero would
    // reach below(0), and a larger value would be cut to its low byte while the loops still ran to
    // the full size.
    VarnScenarioDesc s;
    s.map.width = static_cast<std::uint8_t>(width);
    s.map.height = static_cast<std::uint8_t>(height);
    s.map.wrap = static_cast<std::uint8_t>(rng.below(2));
    s.map.has_map_c = static_cast<std::uint8_t>(rng.below(2));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned pick = rng.below(20);
            // Of the 20 equally likely picks, 0 to 7 give water (40%), 8 gives a random byte (5%)
            // and the other eleven give land (55%).
            s.map.set_icon(x, y, pick < 8 ? kVarnWater : pick == 8 ? rng.byte() : kVarnLand);
        }
    }
    // The last name is three bytes above ASCII that do not form valid UTF-8.
    const char* const names[] = {"Capital", "Port Ørsted", "Nowhere", "\xe4\xf6\xfc"};
    for (int i = static_cast<int>(rng.below(8)); i > 0; --i) {
        std::optional<std::string> name;
        // A third of the cities keep an empty optional, which means no name rather than a name of
        // length zero.
        if (rng.below(3) != 0)
            name = names[rng.below(std::size(names))];
        s.map.add_city(varn_city(
            varn_loc(static_cast<int>(rng.below(static_cast<unsigned>(width))),
                     static_cast<int>(rng.below(static_cast<unsigned>(height)))),
            name, static_cast<std::uint8_t>(rng.below(120)),
            static_cast<std::uint8_t>(rng.below(15)), static_cast<std::uint8_t>(rng.below(7))));
    }
    // At least one player, at most six; the content cases set 0 and 200 separately.
    s.num_players = static_cast<std::uint8_t>(1 + rng.below(6));
    s.desc_lines[0] = "Scenario " + std::to_string(rng.below(1000));
    s.desc_lines[1] = rng.below(2) ? "Take the islands." : "";
    for (int i = 0; i < units; ++i) {
        std::optional<std::string> name;
        if (rng.below(4) == 0)
            name = "Unit " + std::to_string(i);
        // As in the KOLT maps, a unit can only be aboard an earlier one, so there are no loops
        // here. 0xFFFF marks a unit that is aboard nothing, and unit 0 always gets it.
        const auto aboard =
            static_cast<std::uint16_t>(i > 0 && rng.below(5) == 0 ? rng.below(i) : 0xFFFF);
        s.units.push_back(varn_unit(
            varn_loc(static_cast<int>(rng.below(static_cast<unsigned>(width))),
                     static_cast<int>(rng.below(static_cast<unsigned>(height)))),
            aboard, name, static_cast<std::uint8_t>(rng.below(15)),
            static_cast<std::uint8_t>(rng.below(7)), static_cast<std::uint8_t>(rng.below(4))));
    }
    return s;
}

// The defaults are the ordinary packing. write_set also relies on 128 being the default packet
// size: it picks the files to cut and garble by that number.
VarnPacking packing(bool packed, int max_packet = 128, std::uint8_t mask = kVarnMask) {
    VarnPacking p;
    p.packed = packed;
    p.max_packet = max_packet;
    p.mask = mask;
    return p;
}

// Damage to the container: header, chunk table and chunk headers.
void varn_container_cases(const Folder& out, const std::string& prefix, const std::string& suffix,
                          const VarnContainer& base) {
    // Every case below resets c from base before changing it, so each file carries one kind of
    // damage. The text given here must be unique within the function, or a later case would write
    // to the same name.
    const auto put = [&](const std::string& what, const VarnContainer& c) {
        out.put(prefix + "-" + what + suffix, c.bytes());
    };
    VarnContainer c = base;
    // Swaps between the two known kinds, so the header names a valid format that does not match
    // the chunks behind it.
    c.magic = c.magic == "TMAP" ? "TSCN" : "TMAP";
    put("other-magic", c);
    c = base;
    c.magic = "XXXX";
    put("bad-magic", c);
    c = base;
    c.version = 9;
    put("version-9", c);
    // The unsigned type matters for the file names as well: 0xFFFFFFFF is written as 4294967295.
    for (std::uint32_t size : {0u, 5u, 0xFFFFFFFFu, 0x7FFFFFF0u}) {
        c = base;
        c.table_size = size;
        put("table-size-" + std::to_string(size), c);
    }
    for (std::uint16_t count : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{0xFFFF}}) {
        c = base;
        c.chunk_count = count;
        put("chunk-count-" + std::to_string(count), c);
    }
    // An explicit table that lists every chunk once, in order, entry i pointing at chunk i. The
    // cases below change a copy of it while the chunks themselves stay as they are. They use
    // back() and front(), so base must have at least one chunk.
    std::vector<VarnTableEntry> entries;
    for (std::size_t i = 0; i < base.chunks.size(); ++i)
        entries.push_back({base.chunks[i].id, 0, static_cast<int>(i), 0});
    // The offset 0xFFFFFFF0 is there for 32-bit overflow: adding 16 to it gives 0, so an end
    // position worked out in 32 bits would seem to lie inside the file.
    for (std::uint32_t offset : {0u, 7u, 0xFFFFFFF0u, 0x00100000u}) {
        c = base;
        c.table = entries;
        // Takes the entry off its chunk, with -1 as the index, so that the offset set by hand on
        // the next line is what counts.
        c.table->back().chunk = -1;
        c.table->back().offset = offset;
        put("last-offset-" + std::to_string(offset), c);
    }
    c = base;
    c.table = entries;
    // With chunks A and B the table reads A, B, A.
    c.table->push_back(entries.front());
    put("duplicate-entry", c);
    c = base;
    // The last chunk is still in the container, but no entry leads to it.
    c.table = entries;
    c.table->pop_back();
    put("missing-entry", c);
    c = base;
    c.table = entries;
    c.table->front().id = "ZZZZ";
    put("unknown-entry", c);
    c = base;
    c.table_tail = "tail";
    put("table-tail", c);
    // If the first chunk of base already has mode 2, the first-mode-2 file is the same as the
    // undamaged container. For a plain base it marks unpacked data as packed.
    for (std::uint8_t mode : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{7}}) {
        c = base;
        c.chunks.front().mode = mode;
        put("first-mode-" + std::to_string(mode), c);
    }
    c = base;
    c.chunks.back().key = 3;
    put("last-key-3", c);
    // These three damage packed data, so they are written only when the first chunk is packed,
    // which mode 2 stands for.
    if (base.chunks.front().mode == 2) {
        c = base;
        // Flips the lowest bit of the last byte only; the length and all the bytes before it stay
        // right.
        c.chunks.front().data.back() ^= 0x01;
        put("check-value-off", c);
        c = base;
        // Keeps the first half, rounded down: 101 bytes become 50.
        c.chunks.front().data.resize(base.chunks.front().data.size() / 2);
        put("packed-cut", c);
        c = base;
        c.chunks.front().data = VarnPacker().run(0, 128).run(0, 128).raw("\x7f").finish();
        put("packed-overlong", c);
    }
}

// Damage to the described contents: counts and sizes that do not match.
void varn_content_cases(const Folder& out, const VarnScenarioDesc& base) {
    const VarnPacking plain = packing(false);
    const VarnPacking packed = packing(true);
    // The change is a plain function pointer, which a lambda converts to only if it captures
    // nothing. A case can therefore use just the map it is given.
    struct MapCase {
        const char* name;
        void (*change)(VarnMapDesc&);
    };
    // Most rows set one stored number and leave the contents alone. For the 12 by 9 map from
    // write_set, size-short stores 12 although the grid has 108 squares, and city-off-map puts a
    // city at 250, 250, far outside it.
    const MapCase map_cases[] = {
        {"size-ffff", [](VarnMapDesc& m) { m.size = 0xFFFF; }},
        {"size-short", [](VarnMapDesc& m) { m.size = static_cast<std::uint16_t>(m.width); }},
        {"size-zero", [](VarnMapDesc& m) { m.size = 0; }},
        {"width-zero", [](VarnMapDesc& m) { m.width = 0; }},
        {"city-count-32767", [](VarnMapDesc& m) { m.city_count = 32767; }},
        {"city-count-negative", [](VarnMapDesc& m) { m.city_count = -1; }},
        {"city-count-plus1",
         [](VarnMapDesc& m) { m.city_count = static_cast<std::int16_t>(m.cities.size() + 1); }},
        {"city-off-map",
         [](VarnMapDesc& m) { m.cities.push_back(varn_city(varn_loc(250, 250), "Far")); }},
        {"city-no-loc", [](VarnMapDesc& m) { m.cities.push_back(varn_city(kVarnNoLoc, "Lost")); }},
        {"city-name-unterminated",
         [](VarnMapDesc& m) {
             // Leaves the name out and sets its bytes by hand: four letters with no zero among
             // them.
             VarnCityDesc c = varn_city(varn_loc(0, 0), std::nullopt);
             c.name_bytes = "open";
             m.add_city(c);
         }},
        {"max-size",
         [](VarnMapDesc& m) {
             // 255 by 255 is the largest map one-byte sizes allow. Its 65025 squares still fit in
             // the 16-bit size field. The old icons go because they were laid out for another
             // width, and the new one is set on the last square.
             m.width = 255;
             m.height = 255;
             m.icons.clear();
             m.set_icon(254, 254, kVarnWater);
         }},
    };
    for (const MapCase& mc : map_cases) {
        // Each change is applied once to a fresh copy and written twice, plain and packed, so that
        // the same wrong value is met on both reading paths.
        VarnMapDesc m = base.map;
        mc.change(m);
        out.put(std::string("varn-map-") + mc.name + ".map", varn_map_file(m, plain));
        out.put(std::string("varn-map-") + mc.name + "-packed.map", varn_map_file(m, packed));
    }

    // A claim changes what the SCND chunk says about the units and keeps the units as they were.
    struct ScenarioCase {
        const char* name;
        bool claim;
        void (*change)(VarnScenarioDesc&);
    };
    // The rows blocks-zero and blocks-zero-no-units make the same change and differ only in claim:
    // the first keeps the units of base in the file, the second lets the builder work from the
    // zero throughout.
    const ScenarioCase scenario_cases[] = {
        {"blocks-32767", true, [](VarnScenarioDesc& s) { s.unit_blocks = 32767; }},
        {"blocks-negative", true, [](VarnScenarioDesc& s) { s.unit_blocks = -1; }},
        {"blocks-zero", true, [](VarnScenarioDesc& s) { s.unit_blocks = 0; }},
        {"blocks-zero-no-units", false, [](VarnScenarioDesc& s) { s.unit_blocks = 0; }},
        {"slots-32767", true, [](VarnScenarioDesc& s) { s.unit_slots = 32767; }},
        {"slots-negative", true, [](VarnScenarioDesc& s) { s.unit_slots = -7; }},
        {"counts-zero", false, [](VarnScenarioDesc& s) { s.unit_cnt = VarnCounts{}; }},
        {"counts-huge", false,
         [](VarnScenarioDesc& s) {
             // The braces set every cell to zero, so only the two cells below hold a value.
             VarnCounts counts{};
             counts[0][14] = 0x7FFFFFFF;
             counts[5][3] = -1;
             s.unit_cnt = counts;
         }},
        {"players-zero", false, [](VarnScenarioDesc& s) { s.num_players = 0; }},
        {"players-200", false, [](VarnScenarioDesc& s) { s.num_players = 200; }},
        {"unit-bad-name-index", false,
         [](VarnScenarioDesc& s) {
             if (!s.units.empty())
                 s.units.front().stored_name = 0x7FFF;
         }},
        {"unit-aboard-self", false,
         [](VarnScenarioDesc& s) {
             // The first unit has index 0, so this puts it aboard itself, a loop that the random
             // scenarios cannot contain.
             if (!s.units.empty())
                 s.units.front().aboard = 0;
         }},
        {"unit-bad-owner-type", false,
         [](VarnScenarioDesc& s) {
             // 200 and 9 lie outside the 0 to 14 and 0 to 6 that random_varn_scenario draws for
             // the same two arguments.
             s.units.push_back(varn_unit(varn_loc(1, 1), 0xFFFF, "Odd", 200, 9));
         }},
        {"description-full", false,
         [](VarnScenarioDesc& s) {
             for (std::string& line : s.desc_lines)
                 line = std::string(51, 'x');
         }},
    };
    for (const ScenarioCase& sc : scenario_cases) {
        VarnScenarioDesc s = base;
        sc.change(s);
        for (const auto& [suffix, p] :
             {std::pair{".scn", plain}, std::pair{"-packed.scn", packed}}) {
            VarnContainer c = varn_scenario_container(s, p);
            if (sc.claim) {
                // Builds the whole container from the unchanged base, then replaces only its SCND
                // chunk with the one made from the changed scenario. The claim and the units then
                // disagree, which they might not if both came from s.
                c = varn_scenario_container(base, p);
                c.chunk("SCND") = varn_scenario_container(s, p).chunk("SCND");
            }
            out.put(std::string("varn-scn-") + sc.name + suffix, c.bytes());
        }
    }
}

// ---- Damage to any file's bytes ------------------------------------------------------------

// The file cut at a spread of lengths, including nothing and all but its last byte.
void cut_cases(const Folder& out, const std::string& stem, const std::string& ext,
               const std::string& bytes, int cuts) {
    // bytes must not be empty, or size() - 1 would wrap round to a huge length. With 100 bytes and
    // 9 cuts the lengths are 0, 1, 99 and then 10, 20 and so on to 90. Multiplying before dividing
    // keeps the spread even. In a very short file lengths may repeat, which just writes the same
    // file again.
    std::vector<std::size_t> lengths = {0, 1, bytes.size() - 1};
    for (int i = 1; i <= cuts; ++i)
        lengths.push_back(bytes.size() * static_cast<std::size_t>(i) /
                          static_cast<std::size_t>(cuts + 1));
    for (std::size_t length : lengths)
        out.put(stem + "-cut-" + std::to_string(length) + ext, bytes.substr(0, length));
}

// Bytes changed at random places, garbage appended, a span overwritten.
void garble_cases(const Folder& out, Random& rng, const std::string& stem, const std::string& ext,
                  const std::string& bytes, int flips) {
    // Each file starts from the intact bytes and gets one to four changes, and its length stays
    // the same. The same place can be drawn twice and a byte can be replaced by its own value, so
    // fewer may really differ. bytes must not be empty.
    for (int i = 0; i < flips; ++i) {
        std::string changed = bytes;
        for (unsigned n = 1 + rng.below(4); n > 0; --n)
            changed[rng.below(changed.size())] = static_cast<char>(rng.byte());
        out.put(stem + "-flip-" + std::to_string(i) + ext, changed);
    }
    out.put(stem + "-tail" + ext, bytes + random_bytes(rng, 1 + rng.below(300)));
    std::string span = bytes;
    const std::size_t at = rng.below(span.size());
    // Stops at the end of the file, so the overwrite never makes it longer: at position 80 of 100
    // bytes only 20 are replaced instead of 64.
    const std::string garbage = random_bytes(rng, std::min<std::size_t>(64, span.size() - at));
    span.replace(at, garbage.size(), garbage);
    out.put(stem + "-span" + ext, span);
}

// ---- The folders ---------------------------------------------------------------------------

void write_set(const Folder& set) {
    // The whole set draws from this one engine, in program order. A new case that draws numbers
    // changes every random file written after it, so put such cases last if the earlier files
    // should keep their bytes.
    Random rng(20240611);

    // KOLT maps: valid ones of a few shapes, each also cut and garbled.
    const KoltMapFields small = random_kolt_map(rng, 6, 4);
    KoltMapFields no_units = random_kolt_map(rng, 12, 9);
    // Only the unit database text is made absent; the units drawn for the map stay in the
    // structure.
    no_units.unit_database = KoltText::absent();
    const KoltMapFields tall = random_kolt_map(rng, 3, 70);
    // Wider than 255, so the columns do not fit in one byte, and with 60000 squares by far the
    // biggest map here.
    const KoltMapFields large = random_kolt_map(rng, 300, 200);
    const std::pair<const char*, const KoltMapFields*> kolt_maps[] = {
        {"small", &small}, {"no-units", &no_units}, {"tall", &tall}, {"large", &large}};
    for (const auto& [name, map] : kolt_maps) {
        const std::string stem = std::string("kolt-map-") + name;
        const std::string bytes = kolt_map_bytes(*map);
        set.put(stem + ".kol", bytes);
        // Compares addresses, which works because the table holds pointers to the maps and not
        // copies. The large map gets 4 spread cuts and the others 9, each besides the three fixed
        // lengths.
        cut_cases(set, stem, ".kol", bytes, map == &large ? 4 : 9);
        garble_cases(set, rng, stem, ".kol", bytes, 5);
    }
    kolt_count_cases(set, "kolt-map", ".kol", small, kolt_map_bytes);
    kolt_hostile_cases(set, small);

    // KOLT scenarios.
    const KoltScenarioFields scenario = random_kolt_scenario(rng, 10, 8);
    // Drawn in full and then stripped, so the map is still random while players, triples and
    // description are gone.
    KoltScenarioFields bare = random_kolt_scenario(rng, 5, 5);
    bare.players.clear();
    bare.triples.clear();
    bare.description = KoltText::absent();
    const std::pair<const char*, const KoltScenarioFields*> kolt_scenarios[] = {{"full", &scenario},
                                                                                {"bare", &bare}};
    for (const auto& [name, s] : kolt_scenarios) {
        const std::string stem = std::string("kolt-scn-") + name;
        const std::string bytes = kolt_scenario_bytes(*s);
        set.put(stem + ".kos", bytes);
        cut_cases(set, stem, ".kos", bytes, 9);
        garble_cases(set, rng, stem, ".kos", bytes, 5);
    }
    // A copy, because scenario itself is used again below and must stay as drawn. The draw may
    // give no players, and without one the type count files would silently be missing from the
    // set.
    KoltScenarioFields with_player = scenario;
    if (with_player.players.empty())
        with_player.players.push_back({});
    kolt_scenario_hostile_cases(set, with_player);
    // Passes scenario.map as the base so that the true list sizes match what the lambda writes.
    // The lambda puts each changed map into a copy of the full scenario, which leaves players and
    // description intact after the wrong count.
    kolt_count_cases(set, "kolt-scn", ".kos", scenario.map, [&](const KoltMapFields& m) {
        KoltScenarioFields s = scenario;
        s.map = m;
        return kolt_scenario_bytes(s);
    });

    // VARN maps and scenarios, plain and packed (also in tiny packets).
    const VarnScenarioDesc varn = random_varn_scenario(rng, 12, 9, 40);
    // With 300 units the indexes go past 255, so an aboard value may need both of its bytes.
    const VarnScenarioDesc many_units = random_varn_scenario(rng, 40, 30, 300);
    const struct {
        const char* name;
        VarnPacking packing;
    } packings[] = {{"plain", packing(false)},
                    {"packed", packing(true)},
                    {"packets-1", packing(true, 1)},
                    {"packets-7", packing(true, 7)}};
    for (const auto& p : packings) {
        const std::string map_stem = std::string("varn-map-") + p.name;
        const std::string map_bytes = varn_map_file(varn.map, p.packing);
        set.put(map_stem + ".map", map_bytes);
        const std::string scn_stem = std::string("varn-scn-") + p.name;
        const std::string scn_bytes = varn_scenario_file(varn, p.packing);
        set.put(scn_stem + ".scn", scn_bytes);
        // True for plain and packed, since packing(false) also keeps the default of 128. The files
        // with packets of 1 and 7 are written only intact.
        if (p.packing.max_packet == 128) {
            cut_cases(set, map_stem, ".map", map_bytes, 7);
            garble_cases(set, rng, map_stem, ".map", map_bytes, 4);
            cut_cases(set, scn_stem, ".scn", scn_bytes, 9);
            garble_cases(set, rng, scn_stem, ".scn", scn_bytes, 5);
        }
    }
    set.put("varn-scn-many-units.scn", varn_scenario_file(many_units, packing(true)));
    set.put("varn-map-many-cities.map", varn_map_file(many_units.map));
    set.put("varn-scn-worst-case.scn",
            varn_scenario_file(varn_worst_case_scenario(), packing(true)));
    varn_container_cases(set, "varn-map", ".map", varn_map_container(varn.map, packing(true)));
    varn_container_cases(set, "varn-scn", ".scn", varn_scenario_container(varn, packing(true)));
    // This prefix keeps the plain container files apart from the packed ones on the line above,
    // which use the same case names.
    varn_container_cases(set, "varn-scn-plain", ".scn", varn_scenario_container(varn));
    varn_content_cases(set, varn);

    // A file of each kind that is all garbage, empty, or the other reader's format.
    for (const char* ext : {".kol", ".kos", ".map", ".scn"}) {
        // From 200 to 2199 bytes of noise for each extension.
        set.put(std::string("garbage") + ext, random_bytes(rng, 200 + rng.below(2000)));
        set.put(std::string("empty") + ext, "");
    }
    set.put("varn-as-kolt.kol", varn_map_file(varn.map));
    set.put("kolt-as-varn.map", kolt_map_bytes(small));
    set.put("kolt-map-as-scenario.kos", kolt_map_bytes(small));
    set.put("varn-map-as-scenario.scn", varn_map_file(varn.map));

    // Extensions in other letter cases, and names whose order differs between UTF-8 bytes
    // (U+FF21 first) and UTF-16 code units (U+1F5FA first).
    set.put("upper-case.KOL", kolt_map_bytes(small));
    set.put("mixed-case.Scn", varn_scenario_file(varn));
    // In UTF-8 the first bytes are EF here and F0 in the next name, so this one sorts first. In
    // UTF-16 the first units are FF21 and D83D, so the order is reversed.
    set.put("\xef\xbc\xa1-fullwidth.kol", kolt_map_bytes(small));
    set.put("\xf0\x9f\x97\xba-chart.kos", kolt_scenario_bytes(scenario));
    // A file the folder listing passes over.
    set.put("notes.txt", "not a map");
}

void write_tree(const fs::path& root) {
    // Has its own seed, like the other folders, so changes to the cases in write_set leave these
    // files alone.
    Random rng(7);
    const KoltMapFields map = random_kolt_map(rng, 8, 8);
    const VarnScenarioDesc varn = random_varn_scenario(rng, 10, 10, 12);
    Folder(root / "tree").put("top.kol", kolt_map_bytes(map));
    Folder(root / "tree" / "b").put("middle.scn", varn_scenario_file(varn, packing(true)));
    Folder(root / "tree" / "b" / "c").put("deep.map", varn_map_file(varn.map));
    // Sits beside an intact file in the deepest folder, so one failure and one success come from
    // the same place.
    Folder(root / "tree" / "b" / "c").put("deep-cut.kol", kolt_map_bytes(map).substr(0, 30));
    Folder(root / "tree" / "a")
        .put("first.kos", kolt_scenario_bytes(random_kolt_scenario(rng, 4, 4)));
}

void write_names(const fs::path& root) {
    Random rng(11);
    const Folder names(root / "names");
    // The non-ASCII letters are spelled as bytes, so the name does not depend on the encoding the
    // compiler assumes for this source. A hex escape runs on through any hex digit after it, so
    // the next character must not be 0 to 9 or a to f.
    names.put("\xc3\x8ele des Morts.kol", kolt_map_bytes(random_kolt_map(rng, 9, 7)));
    names.put("\xe5\x9c\xb0\xe5\x9b\xb3.map",
              varn_map_file(random_varn_scenario(rng, 9, 7, 0).map));
}

void write_masked(const fs::path& root) {
    Random rng(13);
    const VarnScenarioDesc varn = random_varn_scenario(rng, 10, 6, 20);
    const Folder masked(root / "masked");
    // The packet size is the usual 128, spelled out only because the mask is the parameter after
    // it. Both files come from one scenario and differ from normal packed files in the mask alone.
    masked.put("other-mask.map", varn_map_file(varn.map, packing(true, 128, kOtherMask)));
    masked.put("other-mask.scn", varn_scenario_file(varn, packing(true, 128, kOtherMask)));
}

void write_clash(const fs::path& root) {
    Random rng(17);
    const Folder clash(root / "clash");
    // The two names differ only in the extension and the contents are drawn separately, so the two
    // sources do not hold the same map.
    clash.put("same.kol", kolt_map_bytes(random_kolt_map(rng, 5, 5)));
    clash.put("same.map", varn_map_file(random_varn_scenario(rng, 5, 5, 0).map));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_compare_set DIR\n");
        return 2;
    }
    const fs::path root = argv[1];
    // Each of these functions seeds its own numbers and writes to its own folder, so their order
    // does not affect any file.
    write_set(Folder(root / "set"));
    write_tree(root);
    write_names(root);
    write_masked(root);
    write_clash(root);
    // The folder is not literally empty: it holds one file whose extension is none of the four
    // used for maps and scenarios.
    Folder(root / "empty").put("readme.txt", "nothing to convert here");
    return 0;
}
