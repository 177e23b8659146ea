// Writing a large map document against plain large writes of the same bytes, and the square
// detail setters' growth.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench_ratio.h"
#include "model/yorl_data.h"
#include "writer/documents.h"
#include "writer/output_file.h"

namespace {

// Built on the first call and then shared. Both document benchmarks make that call before their
// timed loops, so building the model is not measured.
const YORLData& big_model() {
    static const YORLData model = [] {
        YORLData m;
        m.init_grid(4000, 4000, 1, 0);
        // The array holds twelve letters and a terminator, so the index below is taken modulo 12,
        // not modulo the array's size.
        const char codes[] = "CDEKMNPSfhrs";
        for (std::size_t i = 0; i < m.grid.size(); ++i)
            m.grid[i] = terrain_letter(codes[i % 12]);
        for (std::uint32_t i = 0; i < 200000; ++i) {
            // Each i gets a square of its own: 4001 gives {1, 1} and the last, 199999, gives
            // {3999, 49}.
            const Loc loc{static_cast<std::uint16_t>(i % 4000),
                          static_cast<std::uint16_t>(i / 4000)};
            m.set_resource(static_cast<std::int32_t>(i), loc);
            if (i % 3 == 0)
                m.set_road(loc);
        }
        for (std::int32_t i = 0; i < 50000; ++i) {
            ObjectDesc d;
            d.id = i;
            d.type = ID_CI;
            // Both coordinates repeat after 4000 cities, so cities share squares: 0 and 4000 both
            // land on {0, 0}, and each square used holds 12 or 13.
            d.loc = {static_cast<std::uint16_t>((i * 7) % 4000),
                     static_cast<std::uint16_t>(i % 4000)};
            d.name = "Ville \xE9tendue";
            d.city_unit_code = ID_IN;
            m.add_object(d);
        }
        return m;
    }();
    return model;
}

std::string temp_path(const char* name) {
    return std::string(P_tmpdir) + "/yorl-bench-" + std::to_string(::getpid()) + "-" + name;
}

void map_document_to_file(benchmark::State& state) {
    const YORLData& model = big_model();
    const std::string path = temp_path("map");
    for (auto _ : state) {
        if (!write_output_file(path, [&](TextOut& out) { write_map_document(out, model); })) {
            state.SkipWithError("write failed");
        }
    }
    ::unlink(path.c_str());
}

void same_bytes_with_fwrite(benchmark::State& state) {
    StringSink sink;
    {
        TextOut out(sink);
        write_map_document(out, big_model());
        // Flushed before the sink's bytes are used, so that no text still held by out is missing
        // from the comparison.
        out.flush();
    }
    const std::string path = temp_path("raw");
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        for (std::size_t at = 0; at < sink.bytes.size(); at += 1 << 20) {
            std::fwrite(sink.bytes.data() + at, 1,
                        std::min<std::size_t>(1 << 20, sink.bytes.size() - at), f);
        }
        std::fclose(f);
    }
    state.counters["bytes"] = static_cast<double>(sink.bytes.size());
    ::unlink(path.c_str());
}

void detail_setters(benchmark::State& state) {
    const auto calls = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        // A new model in each iteration makes the setters start from nothing, so the growth of its
        // storage is timed too.
        YORLData m;
        for (std::uint32_t i = 0; i < calls; ++i) {
            // The low 16 bits go first and the rest second: 65536 gives {0, 1}. No two calls
            // repeat a location, even at 2,000,000 calls, where the second value reaches 30.
            m.set_road(
                Loc{static_cast<std::uint16_t>(i & 0xFFFF), static_cast<std::uint16_t>(i >> 16)});
        }
        benchmark::DoNotOptimize(m.square_details().data());
    }
}

}  // namespace

BENCHMARK(map_document_to_file)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(same_bytes_with_fwrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(detail_setters)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    return run_with_ratios(argc, argv, [](const RatioReporter& r) {
        r.print_ratio("map document vs large writes", "map_document_to_file",
                      "same_bytes_with_fwrite", 3.0);
        // Linear growth gives a ratio near 2 and quadratic growth one near 4, so 2.3 tells them
        // apart. The names carry the argument but not the minimum time, which the reporter strips.
        // An exceeded limit is printed and leaves the exit code at 0.
        r.print_ratio("2M vs 1M detail setter calls", "detail_setters/2000000",
                      "detail_setters/1000000", 2.3);
    });
}
