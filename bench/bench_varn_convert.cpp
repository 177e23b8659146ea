// Converting the largest VARN scenario the format holds, file to file, against only reading its
// bytes and writing the document's bytes with large reads and writes; and the conversion's three
// parts on their own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "support/files.h"
#include "support/varn_builder.h"
#include "varn/varn_commands.h"
#include "varn/varn_convert.h"
#include "support/recording_sink.h"
#include "varn/varn_load.h"
#include "writer/documents.h"
#include "writer/output_file.h"

namespace {

using namespace test_support;

struct Files {
    TempDir dir;
    std::string source = dir.file("worst.scn");
    std::string output = dir.file("worst_YORL_SCN");
    std::string copy = dir.file("copy_YORL_SCN");
    std::string document;
    YORLData model;

    Files() {
        write_file(source, varn_scenario_file(varn_worst_case_scenario(), {true}));
        DiscardingSink sink;
        ReportText report;
        convert_varn(Document::scenario, source, report, sink);
        document = read_file(output);

        VarnState state(sink);
        load_varn_scenario(state, source);
        varn_map_to_model(state, model);
        varn_scenario_to_model(state, model);
        varn_release(state);
    }
};

const Files& files() {
    static const Files made;
    return made;
}

// A conversion that replaces a large earlier output frees it on a thread of its own after
// returning. The first benchmark times the conversions one after another (each freeing overlaps
// the next conversion); the second waits for the freeing as well.
void convert(benchmark::State& state, bool until_freed) {
    const Files& f = files();
    DiscardingSink sink;
    ReportText report;
    for (auto _ : state) {
        convert_varn(Document::scenario, f.source, report, sink);
        if (report.str().rfind("File Converted", 0) != 0)
            state.SkipWithError("conversion failed");
        if (until_freed)
            wait_for_released_outputs();
    }
    state.counters["output_bytes"] = static_cast<double>(f.document.size());
    wait_for_released_outputs();  // nothing of it runs into the next benchmark
}

void convert_worst_scenario(benchmark::State& state) { convert(state, false); }
void convert_worst_scenario_until_freed(benchmark::State& state) { convert(state, true); }

// The three parts of a conversion on their own, to show where its time goes: loading the file,
// making the model of the loaded state, and writing the document of a model made beforehand.
void load_worst_scenario(benchmark::State& state) {
    const Files& f = files();
    DiscardingSink sink;
    VarnState loaded(sink);
    for (auto _ : state) {
        if (load_varn_scenario(loaded, f.source) != 0)
            state.SkipWithError("load failed");
        varn_release(loaded);
    }
}

void model_of_worst_scenario(benchmark::State& state) {
    const Files& f = files();
    DiscardingSink sink;
    VarnState loaded(sink);
    if (load_varn_scenario(loaded, f.source) != 0)
        state.SkipWithError("load failed");
    for (auto _ : state) {
        loaded.city_id_by_loc.clear();
        YORLData model;
        varn_map_to_model(loaded, model);
        varn_scenario_to_model(loaded, model);
        benchmark::DoNotOptimize(model.held_units.data());
    }
    varn_release(loaded);
}

void write_worst_document(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        if (!write_output_file(f.output,
                               [&](TextOut& out) { write_scenario_document(out, f.model); })) {
            state.SkipWithError("write failed");
        }
    }
}

// Reads the source and writes the document's bytes in pieces of a megabyte.
void read_and_write_the_same_bytes(benchmark::State& state) {
    const Files& f = files();
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::vector<char> buffer(kPiece);
    for (auto _ : state) {
        const int in = ::open(f.source.c_str(), O_RDONLY);
        std::size_t total = 0;
        for (ssize_t n; (n = ::read(in, buffer.data(), kPiece)) > 0;) {
            total += static_cast<std::size_t>(n);
        }
        ::close(in);
        benchmark::DoNotOptimize(total);

        const int out = ::open(f.copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok = out >= 0;
        for (std::size_t at = 0; ok && at < f.document.size(); at += kPiece) {
            const std::size_t n = std::min(kPiece, f.document.size() - at);
            ok = ::write(out, f.document.data() + at, n) == static_cast<ssize_t>(n);
        }
        ok = ::close(out) == 0 && ok;
        if (!ok)
            state.SkipWithError("write failed");
    }
}

}  // namespace

BENCHMARK(convert_worst_scenario)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(convert_worst_scenario_until_freed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(read_and_write_the_same_bytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(load_worst_scenario)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(model_of_worst_scenario)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(write_worst_document)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    return run_with_ratios(argc, argv, [](const RatioReporter& r) {
        r.print_ratio("worst scenario conversion vs large reads and writes",
                      "convert_worst_scenario", "read_and_write_the_same_bytes", 3.0);
        r.print_ratio("the same until the replaced output is freed",
                      "convert_worst_scenario_until_freed", "read_and_write_the_same_bytes", 3.0);
    });
}
