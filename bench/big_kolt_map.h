// The large KOLT map of the benchmarks: the same map on every run, built from a fixed seed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "support/kolt_builder.h"

namespace bench_kolt {

using test_support::kolt_code;
using test_support::KoltMapFields;
using test_support::KoltUnitFields;

// A deterministic pseudo-random sequence, so that every run converts the same map.
struct Lcg {
    std::uint64_t state;
    std::uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    }
};

// A width x height map with the given numbers of resources, roads and units and cities (with
// names), and a mine per hundred units; the same map for the same seed.
inline KoltMapFields make_map(std::int32_t width, std::int32_t height, int resources, int roads,
                              int objects, std::uint64_t seed) {
    static constexpr std::uint16_t codes[] = {'C', 'D', 'E', 'K', 'M', 'N',
                                              'P', 'S', 'f', 'h', 'r', 's'};
    KoltMapFields m;
    m.width = width;
    m.height = height;
    m.wrap_we = 1;
    Lcg rng{seed};
    m.terrain.resize(static_cast<std::size_t>(width) * height);
    // Runs of one code down each column, as real maps have.
    std::uint16_t code = 'N';
    for (std::size_t i = 0; i < m.terrain.size(); ++i) {
        if (rng.next() % 16 == 0)
            code = codes[rng.next() % 12];
        m.terrain[i] = code;
    }
    const auto loc = [&]() {
        return test_support::KoltLoc{static_cast<std::uint16_t>(rng.next() % width),
                                     static_cast<std::uint16_t>(rng.next() % height)};
    };
    m.resources.reserve(resources);
    for (int i = 0; i < resources; ++i)
        m.resources.push_back({static_cast<int>(rng.next() % 9), loc()});
    m.roads.reserve(roads);
    for (int i = 0; i < roads; ++i)
        m.roads.push_back(loc());
    for (int i = 0; i < objects / 100; ++i)
        m.mines.push_back(loc());
    static constexpr const char* unit_types[] = {"AR", "IN", "TR", "DD", "FI", "BB"};
    m.units.reserve(objects);
    for (int i = 0; i < objects; ++i) {
        KoltUnitFields u;
        u.id = i;
        u.loc = loc();
        u.owner = static_cast<std::int32_t>(rng.next() % 5) - 1;
        if (i % 2 == 0) {
            u.type = kolt_code("CI");
            u.production = kolt_code("AR");
            u.capital = i % 100 == 0;
            u.important = i % 10 == 0;
            u.name = "City " + std::to_string(i);
        } else {
            const char* t = unit_types[rng.next() % 6];
            u.type = (t[0] << 8) | t[1];
            u.aboard = i % 7 == 0 ? i - 1 : -1;
            u.status = static_cast<std::int32_t>(rng.next() % 5);
            u.name = "Unit " + std::to_string(i);
        }
        m.units.push_back(std::move(u));
    }
    return m;
}

// scale 1: 4000 x 4000 squares, 200,000 resources, 200,000 roads, 100,000 units and cities;
// scale 2 doubles every count (8000 x 4000 squares).
inline KoltMapFields make_map(int scale) {
    return make_map(4000 * scale, 4000, 200'000 * scale, 200'000 * scale, 100'000 * scale, 42);
}

}  // namespace bench_kolt
