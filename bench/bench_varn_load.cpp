// Loading VARN scenarios: the worst case against the smallest valid one, and unpacking a
// packed chunk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/recording_sink.h"
#include "support/varn_builder.h"
#include "varn/chunk_file.h"
#include "varn/packed_stream.h"
#include "varn/varn_load.h"

namespace {

using namespace test_support;

// Tallies messages by text, so that a repair made many times prints as one line with a count.
// Warnings are keyed by their check and load errors by their text in one map, so equal strings of
// both kinds share a counter.
class CountingSink : public MessageSink {
  public:
    std::map<std::string, int> counts;
    void warning(std::string_view check, std::string_view, int) override {
        ++counts[std::string(check)];
    }
    void load_error(std::string_view, std::string_view text) override {
        ++counts[std::string(text)];
    }
};

std::string smallest_scenario() {
    VarnScenarioDesc s;
    s.map.width = 1;
    s.map.height = 1;
    return varn_scenario_file(s, {true});
}

constexpr std::size_t kUnpackSize = 1 << 20;

// A megabyte of chunk data as records look: runs of repeated bytes between stretches of
// varied ones.
std::string packed_megabyte() {
    // The fixed seed, with remainders instead of library distributions, gives the same bytes on
    // every run.
    std::mt19937 gen(1);
    std::string data;
    while (data.size() < kUnpackSize) {
        // One pass adds 1 to 40 copies of a byte from 0 to 3, then 1 to 60 varied bytes, so
        // between 2 and 100 bytes in all.
        const std::size_t run = 1 + gen() % 40;
        data.append(run, static_cast<char>(gen() % 4));
        const std::size_t varied = 1 + gen() % 60;
        for (std::size_t i = 0; i < varied; ++i)
            data.push_back(static_cast<char>(gen()));
    }
    // The last pass can overshoot by up to 99 bytes. The cut matters because the unpacking
    // benchmark reads into a buffer of exactly kUnpackSize bytes.
    data.resize(kUnpackSize);
    VarnContainer c;
    c.chunks = {varn_packed_chunk("DATA", data)};
    return c.bytes();
}

struct Inputs {
    // Declared first because members are initialised in this order and the three paths are made
    // from it.
    TempDir dir;
    std::string worst = dir.file("worst.scn");
    std::string smallest = dir.file("smallest.scn");
    std::string unpack = dir.file("unpack.scn");

    Inputs() {
        write_file(worst, varn_scenario_file(varn_worst_case_scenario(), {true}));
        write_file(smallest, smallest_scenario());
        write_file(unpack, packed_megabyte());
    }
};

const Inputs& inputs() {
    // Made on the first call, which main reaches through describe_worst_case before the benchmarks
    // run, so writing the files stays out of their timings.
    static const Inputs files;
    return files;
}

void load_scenario(benchmark::State& bench, const std::string& path) {
    DiscardingSink sink;
    VarnState state(sink);
    for (auto _ : bench) {
        if (read_varn_file(state, path, VarnFileKind::scenario).failed())
            bench.SkipWithError("load failed");
        // Releasing is inside the timed loop because the same state is loaded again in the next
        // iteration; the figure covers a load and its release.
        varn_release(state);
    }
}

void BM_load_worst_scenario(benchmark::State& bench) {
    load_scenario(bench, inputs().worst);
}
void BM_load_smallest_scenario(benchmark::State& bench) {
    load_scenario(bench, inputs().smallest);
}

void BM_unpack_packed_chunk(benchmark::State& bench) {
    DiscardingSink sink;
    VarnState state(sink);
    std::vector<std::uint8_t> out(kUnpackSize);
    for (auto _ : bench) {
        state.stream.file =
            open_chunk_file(*state.source_files, inputs().unpack, four_cc("TSCN"), 1, 1).file;
        ChunkHeader header{four_cc("DATA"), 0, 0};
        // The order counts: evaluation stops at the first step that fails, so the chunk is read
        // only once it has begun and ended only after read_chunk has returned 0.
        if (!state.stream.file || begin_chunk(state.stream, header).failed() ||
            read_chunk(state.stream, out) != 0 || end_chunk(state.stream).failed()) {
            bench.SkipWithError("unpacking failed");
        }
        benchmark::DoNotOptimize(out.data());
        varn_release(state);
    }
    // The rate counts unpacked bytes, not the size of the packed chunk in the file.
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * kUnpackSize));
}

BENCHMARK(BM_load_worst_scenario)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_load_smallest_scenario)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_unpack_packed_chunk)->Unit(benchmark::kMicrosecond);

// Prints the results as usual and keeps the real and CPU time of each, for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, std::pair<double, double>> times;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Real time first, CPU time second, per iteration and in the benchmark's own unit.
            // Both scenario loads are registered in microseconds, so the units cancel in main's
            // ratio.
            times[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

// What one load of the worst case repairs, so that the figures can be read.
void describe_worst_case() {
    CountingSink sink;
    VarnState state(sink);
    const VarnLoadFailure failure = read_varn_file(state, inputs().worst, VarnFileKind::scenario);
    // Names left are the slots less the freed ones: 10 slots with 3 freed print as 7. These
    // figures are read from the state, so it is released only afterwards.
    std::printf("worst case: status %d, %d cities and %zu names left, %d unit blocks\n",
                status_code(failure), state.city_count,
                state.name_table.slots.size() - state.name_table.freed.size(), state.unit_blocks);
    for (const auto& [text, count] : sink.counts)
        std::printf("  %6d x %s\n", count, text.c_str());
    varn_release(state);
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    describe_worst_case();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto worst = reporter.times.find("BM_load_worst_scenario");
    const auto smallest = reporter.times.find("BM_load_smallest_scenario");
    // A filter on the command line can leave out either load, and then no ratio is printed. The
    // checks against zero guard both divisions.
    if (worst != reporter.times.end() && smallest != reporter.times.end() &&
        smallest->second.first > 0 && smallest->second.second > 0) {
        std::printf("worst-case scenario load / smallest scenario load: %.1f x real, %.1f x CPU\n",
                    worst->second.first / smallest->second.first,
                    worst->second.second / smallest->second.second);
    }
    benchmark::Shutdown();
    return 0;
}
