// Writes benchmark KOLT maps to files, for timing the command-line tool as users run it:
//   make_kolt_map OUT.kol [SCALE]      the large map (scale 1: 4000 x 4000 squares)
//   make_kolt_map --small DIR COUNT    COUNT small maps of 60 x 40 squares, DIR/small_N.kol
#include <cstdio>
#include <cstdlib>
#include <string>

#include "big_kolt_map.h"
#include "support/files.h"

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--small" && argc == 4) {
        const int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i) {
            const auto map =
                bench_kolt::make_map(60, 40, 30, 30, 20, static_cast<std::uint64_t>(i));
            test_support::write_file(std::string(argv[2]) + "/small_" + std::to_string(i) + ".kol",
                                     test_support::kolt_map_bytes(map));
        }
        return 0;
    }
    if (argc < 2 || argc > 3 || first == "--small") {
        std::fprintf(stderr, "usage: make_kolt_map OUT.kol [SCALE] | --small DIR COUNT\n");
        return 2;
    }
    const int scale = argc == 3 ? std::atoi(argv[2]) : 1;
    if (scale < 1 || scale > 4) {
        std::fprintf(stderr, "SCALE is 1 to 4\n");
        return 2;
    }
    test_support::write_file(argv[1], test_support::kolt_map_bytes(bench_kolt::make_map(scale)));
    return 0;
}
