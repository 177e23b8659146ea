// Writes the benchmarks' large KOLT map to a file, for timing the command-line tool on it:
//   make_kolt_map OUT.kol [SCALE]
#include <cstdio>
#include <cstdlib>

#include "big_kolt_map.h"
#include "support/files.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_kolt_map OUT.kol [SCALE]\n");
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
