// A console reporter that also remembers each benchmark's time per iteration, so that a
// benchmark program can print the ratios between runs of the same process.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // Keyed by the name without options such as "/min_time:2.000".
                std::string name = run.benchmark_name();
                const auto option = name.find("/min_time:");
                if (option != std::string::npos)
                    name.erase(option);
                seconds_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    /// Prints "ratio NAME: a / b = r (limit L)"; returns whether r is within the limit.
    bool print_ratio(const std::string& label, const std::string& a, const std::string& b,
                     double limit) const {
        const auto ia = seconds_.find(a);
        const auto ib = seconds_.find(b);
        if (ia == seconds_.end() || ib == seconds_.end() || ib->second <= 0) {
            std::printf("ratio %s: not measured\n", label.c_str());
            return false;
        }
        const double r = ia->second / ib->second;
        std::printf("ratio %s: %s / %s = %.2f (limit %.2f) %s\n", label.c_str(), a.c_str(),
                    b.c_str(), r, limit, r <= limit ? "ok" : "OVER");
        return r <= limit;
    }

  private:
    std::map<std::string, double> seconds_;
};

/// Runs the registered benchmarks with a RatioReporter and hands it to report_ratios.
template <typename Fn>
int run_with_ratios(int argc, char** argv, Fn report_ratios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report_ratios(reporter);
    benchmark::Shutdown();
    return 0;
}
