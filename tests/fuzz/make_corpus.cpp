// Writes the fuzz targets' seed corpora with the test builders: small, valid files of each
// kind that reach every section, plus packed variants of the VARN ones.
// Usage: make_corpus DIR (writes DIR/kolt_map, DIR/kolt_scenario, DIR/varn_map, DIR/varn_scenario).
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/kolt_builder.h"
#include "support/varn_builder.h"

namespace fs = std::filesystem;
using namespace test_support;

namespace {

// Every list filled here gets one entry, except units, which gets three: a city with id 0, a ship
// with id 1 and an army whose aboard value 1 is the ship's id.
KoltMapFields small_kolt_map() {
    KoltMapFields map;
    map.terrain_database = "Terrain";
    map.set_size(4, 3, 'S');
    map.set_terrain(1, 1, 'C');
    map.set_terrain(2, 1, 'f');
    map.resources.push_back({5, {1, 1}});
    map.roads.push_back({2, 1});
    map.mines.push_back({2, 1});
    map.ctf_spawns.push_back({0, 0});
    map.koth_squares.push_back({3, 2});
    map.wasteland.push_back({3, 0});
    map.loc_strings.push_back({{1, 2}, "note"});
    KoltUnitFields city;
    city.id = 0;
    city.loc = {1, 1};
    city.type = kolt_code("CI");
    city.owner = 1;
    city.capital = 1;
    city.important = 1;
    city.e_value = 100;
    city.name = "Harbour";
    map.units.push_back(city);
    KoltUnitFields ship;
    ship.id = 1;
    ship.loc = {0, 1};
    ship.type = kolt_code("TR");
    ship.owner = 1;
    ship.name = "Carrier One";
    map.units.push_back(ship);
    // The army starts as a copy of the ship, so it shares its square (0, 1) and owner 1. The
    // fields below must be overwritten, or it would repeat the ship's id and type.
    KoltUnitFields army = ship;
    army.id = 2;
    army.aboard = 1;
    army.type = kolt_code("AR");
    army.status = 2;
    // Without this line the copy would keep the name "Carrier One", and no unit in the seed would
    // lack a name.
    army.name = KoltText::absent();
    map.units.push_back(army);
    return map;
}

VarnScenarioDesc small_varn_scenario() {
    VarnScenarioDesc s;
    s.map.width = 6;
    s.map.height = 5;
    // Row 4 is the last of the five rows, so the line of water leaves both cities, at rows 1 and
    // 3, on other terrain.
    for (int x = 0; x < 6; ++x)
        s.map.set_icon(x, 4, kVarnWater);
    s.map.add_city(varn_city(varn_loc(1, 1), "Capital", 100, 1, 0));
    s.map.add_city(varn_city(varn_loc(4, 3), std::nullopt, 50, 3, 6));
    s.num_players = 2;
    s.desc_lines[0] = "Seed scenario";
    // The first two units stand on the same square; the second passes 0 where the other two pass
    // 0xFFFF.
    s.units.push_back(varn_unit(varn_loc(2, 3), 0xFFFF, "Transport", 3, 1));
    s.units.push_back(varn_unit(varn_loc(2, 3), 0, std::nullopt, 1, 1));
    s.units.push_back(varn_unit(varn_loc(1, 1), 0xFFFF, std::nullopt, 11, 0));
    return s;
}

// Creates the folder with its parents first. An existing folder is no error, so seeds can share
// one in whatever order they are written.
void put(const fs::path& dir, const char* name, const std::string& bytes) {
    fs::create_directories(dir);
    write_file((dir / name).string(), bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus DIR\n");
        return 2;
    }
    const fs::path root = argv[1];

    const KoltMapFields map = small_kolt_map();
    put(root / "kolt_map", "seed_map", kolt_map_bytes(map));
    // Works on a copy, because the scenario seeds below still need the map with its unit database.
    KoltMapFields no_units = map;
    no_units.unit_database = KoltText::absent();
    put(root / "kolt_map", "seed_no_units", kolt_map_bytes(no_units));

    KoltScenarioFields scenario;
    scenario.map = map;
    KoltPlayerFields player;
    player.bp = 3;
    player.color_t = {255, 0, 0};
    player.color_b = {128, 0, 0};
    player.type_list = {kolt_code("IN"), kolt_code("AR")};
    scenario.players = {player, player};
    scenario.triples = {{1, 2, 3}};
    scenario.description = "A seed\r\nscenario";
    put(root / "kolt_scenario", "seed_scenario", kolt_scenario_bytes(scenario));
    // Only the description and the players go; the map, its units and the triple stay in this
    // seed.
    scenario.description = KoltText::absent();
    scenario.players.clear();
    put(root / "kolt_scenario", "seed_bare", kolt_scenario_bytes(scenario));

    const VarnScenarioDesc varn = small_varn_scenario();
    // Each plain and packed pair is built from one description, so its two files differ only in
    // the packing.
    VarnPacking packed;
    packed.packed = true;
    put(root / "varn_map", "seed_plain", varn_map_file(varn.map));
    put(root / "varn_map", "seed_packed", varn_map_file(varn.map, packed));
    put(root / "varn_scenario", "seed_plain", varn_scenario_file(varn));
    put(root / "varn_scenario", "seed_packed", varn_scenario_file(varn, packed));
    VarnScenarioDesc warned = varn;
    // The three units stay while the counts are reset, and the extra city at (0, 4) lies on the
    // row of water.
    warned.unit_cnt = VarnCounts{};
    warned.map.cities.push_back(varn_city(varn_loc(0, 4), "Sunken"));
    put(root / "varn_scenario", "seed_warnings", varn_scenario_file(warned, packed));
    return 0;
}
