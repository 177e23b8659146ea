// Writes the files the web edition's node and browser tests drop on it, made by the test
// builders: a damaged VARN scenario (its unit counts wrong: converted with consistency warnings
// repaired), a KOLT map cut short inside its grid (a failure), a VARN map packed with another
// scramble mask (0x17, found from its check values), a KOLT map of 28 million zero units (a 1 GB
// file of holes, for the memory check), and with --large the 4000 x 4000 KOLT map of the
// benchmarks.
// Usage: make_web_fixtures DIR [--large]
#include <cstdio>
#include <filesystem>
#include <string>

#include "big_kolt_map.h"
#include "support/files.h"
#include "support/kolt_builder.h"
#include "support/varn_builder.h"

using namespace test_support;

int main(int argc, char** argv) {
    if (argc < 2 || (argc == 3 && std::string(argv[2]) != "--large") || argc > 3) {
        std::fprintf(stderr, "usage: make_web_fixtures DIR [--large]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(path_of(dir));
    write_file(dir + "/damaged.scn", varn_scenario_with_wrong_unit_counts());

    VarnMapDesc masked;
    masked.add_city(varn_city(varn_loc(2, 2), "Other"));
    VarnPacking packing;
    packing.packed = true;
    packing.mask = 0x17;
    write_file(dir + "/masked.map", varn_map_file(masked, packing));

    KoltMapFields small;
    small.set_size(40, 30, 'S');
    const std::string whole = kolt_map_bytes(small);
    write_file(dir + "/short.kol", whole.substr(0, whole.size() / 2));

    // One square and 28 million units whose records are all zeros: a 1 GB file of holes after
    // its first bytes, which a map document lists none of.
    constexpr std::uintmax_t kUnits = 28'000'000;
    constexpr std::uintmax_t kZeroUnitBytes = 38;  // every field 0 and a name of length 0
    KoltMapFields sparse;
    sparse.set_size(1, 1);
    sparse.unit_count = static_cast<std::int32_t>(kUnits);
    const std::string sparse_bytes = kolt_map_bytes(sparse);
    write_file(dir + "/sparse.kol", sparse_bytes);
    std::filesystem::resize_file(path_of(dir + "/sparse.kol"),
                                 sparse_bytes.size() + kUnits * kZeroUnitBytes);

    if (argc == 3)
        write_file(dir + "/large.kol", kolt_map_bytes(bench_kolt::make_map(1)));
    return 0;
}
