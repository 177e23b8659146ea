// The speed targets as users see them: yorl-convert run as a program, file to file, against a
// program that reads the same input and writes an output of the same size with large writes and
// one fsync. The two take turns, and the medians are compared; the peak resident memory of each
// conversion is read from the finished process.
//
//   whole_program YORL_CONVERT WORK_DIR [ROUNDS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "big_kolt_map.h"
#include "support/files.h"
#include "support/kolt_builder.h"
#include "support/varn_builder.h"

namespace {

using test_support::KoltMapFields;

struct Run {
    double seconds = 0;
    long peak_kb = 0;
    int status = 0;
};

// Runs a program to its end with standard output and standard error sent to files. posix_spawn
// starts it without a copy of this process, whose memory would count in the child's peak.
Run run_program(const std::vector<std::string>& argv, const std::string& out,
                const std::string& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Run r;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        r.status = -1;
        return r;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kb = usage.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::uintmax_t size_of(const std::string& path) {
    return std::filesystem::file_size(path);
}

// The baseline, in a process of its own like the conversion: read the input with large reads,
// write output_bytes with large writes, fsync, close.
int baseline_main(const std::string& input, const std::string& output,
                  std::uintmax_t output_bytes) {
    std::vector<char> buffer(1 << 20);
    const int in = ::open(input.c_str(), O_RDONLY);
    if (in < 0)
        return 1;
    while (::read(in, buffer.data(), buffer.size()) > 0) {
    }
    ::close(in);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0)
        return 1;
    for (std::uintmax_t left = output_bytes; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, buffer.size()));
        if (::write(out, buffer.data(), n) != static_cast<ssize_t>(n))
            return 1;
        left -= n;
    }
    ::fsync(out);
    return ::close(out) == 0 ? 0 : 1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Case {
    std::string name;
    std::string command;
    std::string source;
    std::string output;
    double convert = 0;
    double baseline = 0;
    long peak_kb = 0;
};

void measure(Case& c, const std::string& self, const std::string& tool, const std::string& dir,
             int rounds) {
    std::vector<double> convert, baseline;
    const std::vector<std::string> conversion = {tool, "--command", c.command, c.source};
    // One conversion first, so that the output exists and both sides replace a file.
    run_program(conversion, dir + "stdout", dir + "stderr");
    const std::string out_bytes = std::to_string(size_of(c.output));
    for (int i = 0; i < rounds; ++i) {
        const Run b = run_program({self, "--baseline", c.source, dir + "baseline_out", out_bytes},
                                  dir + "stdout", dir + "stderr");
        const Run r = run_program(conversion, dir + "stdout", dir + "stderr");
        if (r.status != 0 || b.status != 0) {
            std::fprintf(stderr, "%s: a run failed (conversion %d, baseline %d)\n", c.name.c_str(),
                         r.status, b.status);
            std::exit(1);
        }
        baseline.push_back(b.seconds);
        convert.push_back(r.seconds);
        c.peak_kb = std::max(c.peak_kb, r.peak_kb);
    }
    c.convert = median(convert);
    c.baseline = median(baseline);
}

// What the map picture costs: a conversion with --picture against the same without, taking
// turns; medians of the times and the highest peaks.
struct PictureCost {
    double with = 0;
    double without = 0;
    long with_kb = 0;
    long without_kb = 0;
};

PictureCost picture_cost(const std::string& tool, const std::string& source, const std::string& dir,
                         int rounds) {
    std::vector<double> with, without;
    PictureCost cost;
    for (int i = 0; i < rounds; ++i) {
        const Run plain =
            run_program({tool, "--command", "kolt-map", source}, dir + "stdout", dir + "stderr");
        const Run pictured = run_program({tool, "--command", "kolt-map", "--picture", source},
                                         dir + "stdout", dir + "stderr");
        if (plain.status != 0 || pictured.status != 0) {
            std::fprintf(stderr, "picture: a run failed (without %d, with %d)\n", plain.status,
                         pictured.status);
            std::exit(1);
        }
        without.push_back(plain.seconds);
        with.push_back(pictured.seconds);
        cost.without_kb = std::max(cost.without_kb, plain.peak_kb);
        cost.with_kb = std::max(cost.with_kb, pictured.peak_kb);
    }
    cost.with = median(with);
    cost.without = median(without);
    return cost;
}

// A map of one square whose road list names that square 50 million times.
std::string one_square_many_roads() {
    KoltMapFields m;
    m.set_size(1, 1);
    m.roads.assign(50'000'000, test_support::KoltLoc{0, 0});
    return test_support::kolt_map_bytes(m);
}

// A map of one square with count units of empty names.
std::string units_without_names(int count) {
    KoltMapFields m;
    m.set_size(1, 1);
    m.units.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        m.units[static_cast<std::size_t>(i)].id = i;
    return test_support::kolt_map_bytes(m);
}

// A small VARN map whose header claims a chunk table of a gigabyte, in a file of that length
// made of holes.
void write_sparse_varn(const std::string& path) {
    test_support::VarnMapDesc map;
    std::string bytes = test_support::varn_map_file(map);
    const std::uint32_t claim = 1u << 30;
    for (int i = 0; i < 4; ++i)
        bytes[20 + i] = static_cast<char>((claim >> (8 * i)) & 0xFF);
    test_support::write_file(path, bytes);
    std::filesystem::resize_file(path, std::uintmax_t{claim} + 26);
}

// A map of one square with 28 million units whose records are all zeros (type 0, no name): a
// 1 GB file made of holes after its first bytes. A map document lists none of them.
void write_sparse_kolt_units(const std::string& path) {
    constexpr std::uintmax_t kUnits = 28'000'000;
    constexpr std::uintmax_t kZeroUnitBytes = 38;  // every field 0 and a name of length 0
    KoltMapFields m;
    m.set_size(1, 1);
    m.unit_count = static_cast<std::int32_t>(kUnits);
    test_support::write_file(path, test_support::kolt_map_bytes(m));
    std::filesystem::resize_file(path, size_of(path) + kUnits * kZeroUnitBytes);
}

// A map of width x height squares, its codes all holes. The file ends after the codes, so the
// conversion reads the whole grid and then fails, rather than writing a document of tens of
// gigabytes.
void write_sparse_kolt_grid(const std::string& path, std::int32_t width, std::int32_t height) {
    KoltMapFields m;
    m.unit_database = test_support::KoltText::absent();
    m.width = width;
    m.height = height;
    std::string bytes = test_support::kolt_map_bytes(m);  // the header and 7 empty lists
    bytes.resize(bytes.size() - 7 * 4);
    test_support::write_file(path, bytes);
    std::filesystem::resize_file(path, size_of(path) + std::uintmax_t{2} *
                                                           static_cast<std::uint32_t>(width) *
                                                           static_cast<std::uint32_t>(height));
}

// A map one column wide and 2^31 - 1 squares high: 4 GB of codes.
void write_sparse_tall_kolt(const std::string& path) {
    write_sparse_kolt_grid(path, 1, 2147483647);
}

// A square map of as many squares, less 0.002 %: 46,341 x 46,340.
void write_sparse_square_kolt(const std::string& path) {
    write_sparse_kolt_grid(path, 46341, 46340);
}

// Peak memory of one conversion, in kB.
long peak_of(const std::string& tool, const std::string& command, const std::string& source,
             const std::string& dir, double* seconds = nullptr) {
    const Run r = run_program({tool, "--command", command, source}, dir + "stdout", dir + "stderr");
    if (seconds != nullptr)
        *seconds = r.seconds;
    return r.peak_kb;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--baseline")
        return baseline_main(argv[2], argv[3], std::stoull(argv[4]));
    if (argc < 3) {
        std::fprintf(stderr, "usage: whole_program YORL_CONVERT WORK_DIR [ROUNDS]\n");
        return 2;
    }
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string tool = std::filesystem::absolute(argv[1]).string();
    std::string dir = std::filesystem::absolute(argv[2]).string();
    if (!dir.ends_with('/'))
        dir += '/';
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 9;
    std::filesystem::create_directories(dir);

    bool made = false;
    const auto make = [&](const std::string& name, const auto& bytes_of) {
        const std::string path = dir + name;
        if (!std::filesystem::exists(path)) {
            test_support::write_file(path, bytes_of());
            made = true;
        }
        return path;
    };
    const auto make_sparse = [&](const std::string& name, void (*write)(const std::string&)) {
        const std::string path = dir + name;
        if (!std::filesystem::exists(path)) {
            write(path);
            made = true;
        }
        return path;
    };
    Case kolt{
        "large KOLT map (4000 x 4000)", "kolt-map",
        make("large.kol", [] { return test_support::kolt_map_bytes(bench_kolt::make_map(1)); }),
        ""};
    Case doubled{
        "the same with every count doubled", "kolt-map",
        make("large2.kol", [] { return test_support::kolt_map_bytes(bench_kolt::make_map(2)); }),
        ""};
    Case varn{"worst-case VARN scenario", "varn-scenario",
              make("worst.scn",
                   [] {
                       return test_support::varn_scenario_file(
                           test_support::varn_worst_case_scenario(), {true});
                   }),
              ""};
    kolt.output = dir + "large_YORL";
    doubled.output = dir + "large2_YORL";
    varn.output = dir + "worst_YORL_SCN";

    // Memory bounded by what a file means, not by what it claims.
    const std::string roads = make("roads.kol", one_square_many_roads);
    const std::string units = make("units.kol", [] { return units_without_names(1'000'000); });
    const std::string tiny = make("tiny.kol", [] { return units_without_names(0); });
    const std::string sparse = make_sparse("sparse.map", write_sparse_varn);
    const std::string zero_units = make_sparse("zero_units.kol", write_sparse_kolt_units);
    const std::string tall = make_sparse("tall.kol", write_sparse_tall_kolt);
    const std::string square = make_sparse("square.kol", write_sparse_square_kolt);
    // A child's peak memory counts the peak of the process that started it: after making the
    // inputs, which takes hundreds of megabytes, the measurements start again in a new process.
    if (made) {
        std::fflush(nullptr);
        ::execv(self.c_str(), argv);
        return 2;
    }

    for (Case* c : {&kolt, &doubled, &varn})
        measure(*c, self, tool, dir, rounds);

    const PictureCost picture = picture_cost(tool, kolt.source, dir, rounds);

    std::printf("whole program, file to file, medians of %d turns each:\n", rounds);
    for (const Case* c : {&kolt, &doubled, &varn}) {
        std::printf(
            "  %-36s convert %7.1f ms  baseline %7.1f ms  ratio %.2f  peak memory %.1f MB\n",
            c->name.c_str(), c->convert * 1e3, c->baseline * 1e3, c->convert / c->baseline,
            static_cast<double>(c->peak_kb) / 1024.0);
    }

    double roads_seconds = 0, sparse_seconds = 0, zero_units_seconds = 0, tall_seconds = 0,
           square_seconds = 0;
    const long roads_kb = peak_of(tool, "kolt-map", roads, dir, &roads_seconds);
    const long units_kb = peak_of(tool, "kolt-map", units, dir);
    const long tiny_kb = peak_of(tool, "kolt-map", tiny, dir);
    const long sparse_kb = peak_of(tool, "varn-map", sparse, dir, &sparse_seconds);
    const long zero_units_kb = peak_of(tool, "kolt-map", zero_units, dir, &zero_units_seconds);
    const long tall_kb = peak_of(tool, "kolt-map", tall, dir, &tall_seconds);
    const long square_kb = peak_of(tool, "kolt-map", square, dir, &square_seconds);
    std::printf(
        "  the large KOLT map with --picture: %.1f ms against %.1f ms without (%+.0f %%), peak "
        "memory %.1f MB against %.1f MB\n",
        picture.with * 1e3, picture.without * 1e3, (picture.with / picture.without - 1) * 100,
        static_cast<double>(picture.with_kb) / 1024.0,
        static_cast<double>(picture.without_kb) / 1024.0);
    std::printf("peak memory of hostile files:\n");
    std::printf("  one square named by 50 million road entries (200 MB): %.1f MB in %.2f s\n",
                static_cast<double>(roads_kb) / 1024.0, roads_seconds);
    std::printf(
        "  a million units with empty names, as a map (lists none): %.1f MB, %.0f bytes a "
        "unit\n",
        static_cast<double>(units_kb) / 1024.0,
        static_cast<double>(units_kb - tiny_kb) * 1024.0 / 1e6);
    std::printf("  a VARN map claiming a 1 GB chunk table (sparse file): %.1f MB in %.2f s\n",
                static_cast<double>(sparse_kb) / 1024.0, sparse_seconds);
    std::printf(
        "  a KOLT map of 28 million zero units (1 GB sparse file): %.1f MB in %.2f s "
        "(limit 256 MB)\n",
        static_cast<double>(zero_units_kb) / 1024.0, zero_units_seconds);
    std::printf(
        "  a one-column KOLT map of height 2^31 - 1 (4 GB sparse file, ends after its "
        "terrain): %.1f MB in %.2f s, of which the grid is 2048 MB\n",
        static_cast<double>(tall_kb) / 1024.0, tall_seconds);
    std::printf(
        "  beside it a square KOLT map of as many squares, 46341 x 46340 (also ends after its "
        "terrain): %.1f MB in %.2f s (the tall one %.2f x its time)\n",
        static_cast<double>(square_kb) / 1024.0, square_seconds, tall_seconds / square_seconds);

    // Damaged VARN scenarios against the same files intact, taking turns, each held to 3 x:
    // - every chunk packed and the last chunk's check value changed: the load with the build's
    //   mask reads the whole file before it fails, after the first chunk agreed, so no other
    //   mask is looked for;
    // - every chunk plain but "UNIT", its check value changed: the first packed chunk is the
    //   whole of "UNIT", and every mask is judged by it before none is found to fit;
    // - the same intact but packed with another mask: the mask is found from "UNIT" and the
    //   file is loaded again with it.
    const std::string damaged = make("damaged.scn", [] {
        test_support::VarnContainer c =
            test_support::varn_scenario_container(test_support::varn_worst_case_scenario(), {true});
        c.chunks.back().data.back() ^= 0x40;
        return c.bytes();
    });
    const test_support::VarnScenarioDesc worst = test_support::varn_worst_case_scenario();
    const auto plain_but_units = [&worst](bool damage, std::uint8_t mask) {
        test_support::VarnContainer c = test_support::varn_scenario_container(worst, {false});
        c.chunk("UNIT") =
            test_support::varn_packed_chunk("UNIT", test_support::varn_unit_data(worst), mask);
        if (damage)
            c.chunk("UNIT").data.back() ^= 0x40;
        return c.bytes();
    };
    const std::string plain =
        make("plain.scn", [&] { return plain_but_units(false, test_support::kVarnMask); });
    const std::string plain_damaged =
        make("plain_damaged.scn", [&] { return plain_but_units(true, test_support::kVarnMask); });
    const auto other_mask = static_cast<std::uint8_t>(test_support::kVarnMask ^ 0x4D);
    const std::string plain_other =
        make("plain_other.scn", [&] { return plain_but_units(false, other_mask); });
    double damaged_ratio = 0;
    for (const auto& [label, intact, broken, status] :
         {std::tuple{"every chunk packed, its last chunk damaged", varn.source, damaged, 1},
          std::tuple{"only UNIT packed, damaged (no mask fits)", plain, plain_damaged, 1},
          std::tuple{"only UNIT packed, of another mask (found)", plain, plain_other, 0}}) {
        std::vector<double> intact_runs, damaged_runs;
        for (int i = 0; i < rounds; ++i) {
            const Run good = run_program({tool, "--command", "varn-scenario", intact},
                                         dir + "stdout", dir + "stderr");
            const Run bad = run_program({tool, "--command", "varn-scenario", broken},
                                        dir + "stdout", dir + "stderr");
            if (good.status != 0 || bad.status != status) {
                std::fprintf(stderr, "damaged VARN scenario: a run ended unexpectedly (%d, %d)\n",
                             good.status, bad.status);
                return 1;
            }
            intact_runs.push_back(good.seconds);
            damaged_runs.push_back(bad.seconds);
        }
        const double ratio = median(damaged_runs) / median(intact_runs);
        damaged_ratio = std::max(damaged_ratio, ratio);
        std::printf("VARN scenario, %s: %.1f ms, intact %.1f ms, %.2f x (limit 3)\n", label,
                    median(damaged_runs) * 1e3, median(intact_runs) * 1e3, ratio);
    }

    const double kolt_ratio = kolt.convert / kolt.baseline;
    const double varn_ratio = varn.convert / varn.baseline;
    const double doubling = doubled.convert / kolt.convert;
    const double picture_ratio = picture.with / picture.without;
    const bool picture_memory = picture.with_kb < 2 * picture.without_kb;
    std::printf("large KOLT map vs plain I/O: %.2f x (limit 2)\n", kolt_ratio);
    std::printf("worst-case VARN scenario vs plain I/O: %.2f x (limit 2)\n", varn_ratio);
    std::printf("every count doubled: %.2f x the time (limit 2.3)\n", doubling);
    std::printf("the large KOLT map's picture: %.2f x the time (limit 1.5), memory %s\n",
                picture_ratio, picture_memory ? "under twice" : "NOT under twice");
    const bool within_limits = kolt_ratio <= 2.0 && varn_ratio <= 2.0 && doubling <= 2.3 &&
                               picture_ratio <= 1.5 && picture_memory && damaged_ratio <= 3.0 &&
                               zero_units_kb <= 256 * 1024;
    return within_limits ? 0 : 1;
}
