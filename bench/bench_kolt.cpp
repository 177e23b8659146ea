// KOLT map conversion, file to file in-process, against reading its input and writing a file of
// its output's size with large reads and writes; the same with every count doubled; and the
// peak memory of one conversion in a process of its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "big_kolt_map.h"
#include "kolt/kolt_commands.h"
#include "support/files.h"
#include "support/kolt_builder.h"
#include "writer/documents.h"
#include "writer/output_file.h"

using test_support::kolt_code;
using test_support::KoltMapSpec;
using test_support::KoltUnitSpec;

namespace {

using bench_kolt::make_map;

constexpr std::size_t kChunk = 1 << 20;  // the baseline's read and write size

// One benchmark input: a map file on disk and the size of its converted document.
struct Input {
    std::string dir;
    std::string name;
    std::size_t input_bytes = 0;
    std::size_t output_bytes = 0;
    std::size_t grid_bytes = 0;
};

std::size_t file_size(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

test_support::TempDir& temp_dir() {
    static test_support::TempDir dir;
    return dir;
}

const Input& input(int scale) {
    static std::map<int, Input> inputs;
    auto it = inputs.find(scale);
    if (it != inputs.end())
        return it->second;
    Input in;
    in.dir = temp_dir().path();
    in.name = "bench" + std::to_string(scale) + ".kol";
    {
        const KoltMapSpec m = make_map(scale);
        in.grid_bytes = static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height);
        test_support::write_file(in.dir + in.name, test_support::kolt_map_bytes(m));
    }
    in.input_bytes = file_size(in.dir + in.name);
    ReportText report;
    convert_kolt_map(in.dir, in.name, report);
    const std::string out = output_path(in.dir + in.name, "_YORL");
    in.output_bytes = file_size(out);
    if (in.output_bytes == 0)
        std::fprintf(stderr, "conversion failed: %s\n", report.c_str());
    return inputs.emplace(scale, in).first->second;
}

// The fastest iteration of each benchmark, in wall-clock time and in the CPU time of the
// benchmark thread (which includes the kernel's work in its read and write calls), for the ratios
// printed at the end: on a shared machine the fastest run is the one least disturbed by other
// work, and CPU time does not count the time the thread waited for a processor.
struct Fastest {
    double wall = 0;
    double cpu = 0;
};

std::map<std::string, Fastest>& fastest() {
    static std::map<std::string, Fastest> f;
    return f;
}

double thread_cpu_seconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One run of body, in wall-clock and thread CPU seconds, kept in best when faster.
template <typename Fn>
void time_once(Fastest& best, Fn body) {
    const double cpu_start = thread_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    body();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = thread_cpu_seconds() - cpu_start;
    if (best.wall == 0 || wall < best.wall)
        best.wall = wall;
    if (best.cpu == 0 || cpu < best.cpu)
        best.cpu = cpu;
}

void report_fastest(benchmark::State& state, const std::string& key, const Fastest& best,
                    const std::string& prefix = "") {
    fastest()[key] = best;
    state.counters[prefix + "fastest_ms"] = best.wall * 1e3;
    state.counters[prefix + "fastest_cpu_ms"] = best.cpu * 1e3;
}

template <typename Fn>
void timed_loop(benchmark::State& state, const std::string& key, Fn body) {
    Fastest best;
    for (auto _ : state)
        time_once(best, body);
    report_fastest(state, key, best);
}

// Reading the input and writing a file of the output's size, with large reads and writes.
struct BaselineIo {
    explicit BaselineIo(const Input& in)
        : in_(in), buffer_(kChunk), target_(in.dir + "baseline_out") {}

    void operator()() {
        const int fd = ::open((in_.dir + in_.name).c_str(), O_RDONLY);
        whole_.resize(in_.input_bytes);
        std::size_t got = 0;
        while (got < whole_.size()) {
            const ssize_t n =
                ::read(fd, whole_.data() + got, std::min(kChunk, whole_.size() - got));
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(whole_.data());
        const int out = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (std::size_t left = in_.output_bytes; left > 0;) {
            const std::size_t n = std::min(kChunk, left);
            if (::write(out, buffer_.data(), n) != static_cast<ssize_t>(n))
                break;
            left -= n;
        }
        ::close(out);
    }

  private:
    const Input& in_;
    std::vector<char> buffer_;
    std::vector<char> whole_;
    std::string target_;
};

// The conversion, file to file in-process, and its baseline, taking turns: the machine's speed
// drifts, and both sides of the ratio are then measured at the same moments. A conversion that
// replaces a large earlier output frees it on a thread of its own after returning; that work is
// waited for before the next baseline, and reported as its own figure (the time until the earlier
// output is freed as well).
void BM_kolt_convert_and_baseline(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const Input& in = input(scale);
    BaselineIo baseline(in);
    Fastest convert_best;
    Fastest baseline_best;
    Fastest released_best;
    for (auto _ : state) {
        time_once(baseline_best, baseline);
        const double cpu_start = thread_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        time_once(convert_best, [&] {
            ReportText report;
            convert_kolt_map(in.dir, in.name, report);
            benchmark::DoNotOptimize(report.size());
        });
        wait_for_released_outputs();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = thread_cpu_seconds() - cpu_start;
        if (released_best.wall == 0 || wall < released_best.wall)
            released_best.wall = wall;
        if (released_best.cpu == 0 || cpu < released_best.cpu)
            released_best.cpu = cpu;
    }
    report_fastest(state, "convert/" + std::to_string(scale), convert_best, "convert_");
    report_fastest(state, "baseline/" + std::to_string(scale), baseline_best, "baseline_");
    report_fastest(state, "released/" + std::to_string(scale), released_best, "released_");
    state.counters["input_MB"] = static_cast<double>(in.input_bytes) / 1e6;
    state.counters["output_MB"] = static_cast<double>(in.output_bytes) / 1e6;
}

// The two halves of a conversion, for where its time goes: reading the bytes (already in memory)
// into the model, and writing the map document into a sink that drops the bytes.
void BM_kolt_read_model(benchmark::State& state) {
    const Input& in = input(1);
    const std::string bytes = test_support::read_file(in.dir + in.name);
    timed_loop(state, "read_model/1", [&] {
        YORLData model;
        ReportText report;
        read_kolt_bytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                        KoltFileKind::map, model, report);
        benchmark::DoNotOptimize(model.grid.data());
    });
}

class DroppingSink : public ByteSink {
  public:
    bool write(const char*, std::size_t size) override {
        bytes += size;
        return true;
    }
    std::size_t bytes = 0;
};

void BM_kolt_write_document(benchmark::State& state) {
    const Input& in = input(1);
    const std::string bytes = test_support::read_file(in.dir + in.name);
    YORLData model;
    ReportText report;
    read_kolt_bytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                    KoltFileKind::map, model, report);
    timed_loop(state, "write_document/1", [&] {
        DroppingSink sink;
        TextOut out(sink);
        write_map_document(out, model);
        out.flush();
        benchmark::DoNotOptimize(sink.bytes);
    });
}

BENCHMARK(BM_kolt_read_model)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kolt_write_document)->Iterations(5)->Unit(benchmark::kMillisecond);
// The ratios compare fastest runs, so both sides get enough runs for one to be undisturbed on a
// shared machine.
BENCHMARK(BM_kolt_convert_and_baseline)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

void print_ratio(const char* label, const std::string& a, const std::string& b, double limit) {
    const auto& f = fastest();
    if (!f.count(a) || !f.count(b) || f.at(b).wall <= 0 || f.at(b).cpu <= 0) {
        std::printf("ratio %s: not measured\n", label);
        return;
    }
    const Fastest x = f.at(a);
    const Fastest y = f.at(b);
    const double wall = x.wall / y.wall;
    const double cpu = x.cpu / y.cpu;
    std::printf(
        "ratio %s: %s / %s = %.2f wall (%.1f / %.1f ms), %.2f cpu (%.1f / %.1f ms); limit %.2f: "
        "%s\n",
        label, a.c_str(), b.c_str(), wall, x.wall * 1e3, y.wall * 1e3, cpu, x.cpu * 1e3,
        y.cpu * 1e3, limit, wall <= limit ? "ok" : (cpu <= limit ? "ok in cpu time only" : "OVER"));
}

// The peak resident size of this process so far, from the kernel's high-water mark (VmHWM
// belongs to the running program only, unlike ru_maxrss, which keeps the peak of the process
// that called exec).
long peak_resident_kb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            break;
    }
    std::fclose(f);
    return kb;
}

// Child side of the peak-memory measurement: one conversion, nothing else; prints the peak
// before and after it.
int peak_child(const char* dir, const char* name) {
    const long before = peak_resident_kb();
    ReportText report;
    convert_kolt_map(dir, name, report);
    std::printf("%ld %ld\n", before, peak_resident_kb());
    return report.str() == "File Error" ? 1 : 0;
}

// Runs one conversion of the scale-1 map in a fresh process and reads its peak resident size.
void print_peak_memory(const char* self) {
    const Input& in = input(1);
    int out[2];
    if (::pipe(out) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(self, self, "--kolt-peak-child", in.dir.c_str(), in.name.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    char text[64] = {};
    const ssize_t got = ::read(out[0], text, sizeof text - 1);
    ::close(out[0]);
    int status = 0;
    long before = -1, after = -1;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || got <= 0 ||
        std::sscanf(text, "%ld %ld", &before, &after) != 2) {
        std::printf("peak memory: not measured\n");
        return;
    }
    const double peak_mb = static_cast<double>(after) * 1024.0 / 1e6;
    const double start_mb = static_cast<double>(before) * 1024.0 / 1e6;
    const double limit_mb =
        (2.0 * static_cast<double>(in.grid_bytes + in.input_bytes) + 64.0 * 1024 * 1024) / 1e6;
    std::printf(
        "peak memory: %.1f MB for the 4000 x 4000 map, %.1f MB of it before the conversion (grid "
        "%.1f MB, input %.1f MB, output %.1f MB; limit %.1f MB) %s\n",
        peak_mb, start_mb, static_cast<double>(in.grid_bytes) / 1e6,
        static_cast<double>(in.input_bytes) / 1e6, static_cast<double>(in.output_bytes) / 1e6,
        limit_mb, peak_mb <= limit_mb ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--kolt-peak-child") == 0) {
        return peak_child(argv[2], argv[3]);
    }
    // Both sizes are converted as in a long-running converter, where the heap keeps the memory
    // of earlier conversions: without this, glibc's moving mmap threshold lets the smaller map
    // reuse its heap while the larger one maps (and faults in) fresh pages every time, which
    // measures the allocator instead of the conversion.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    print_ratio("convert vs input+output I/O", "convert/1", "baseline/1", 3.0);
    print_ratio("convert until the replaced output is freed vs input+output I/O", "released/1",
                "baseline/1", 3.0);
    print_ratio("doubled counts", "convert/2", "convert/1", 2.3);
    print_peak_memory("/proc/self/exe");
    benchmark::Shutdown();
    return 0;
}
