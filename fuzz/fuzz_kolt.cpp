// Fuzz target: a KOLT map or scenario file through its conversion command. Built once per file
// kind (KOLT_SCENARIO set or not). The same bytes are also read through a small window fed a few
// bytes at a time, which must give exactly what reading them from memory gives.
#include <algorithm>
#include <cstring>

#include "fuzz_target.h"
#include "kolt/kolt_commands.h"
#include "kolt/kolt_reader.h"
#include "support/piece_source.h"
#include "writer/documents.h"

namespace {

#if KOLT_SCENARIO
constexpr bool kScenario = true;
#else
constexpr bool kScenario = false;
#endif

// The report and the map document of a read, and the scenario document too when every unit was
// kept; or "failed: " and the failure's reason.
std::string read_outcome(KoltCursor& in, bool is_scenario, KoltUnits keep = KoltUnits::all) {
    YORLData model;
    ReportText report;
    if (const KoltFailure failure = read_kolt_file(in, is_scenario, model, report, keep);
        failure.failed()) {
        return "failed: " + kolt_failure_reason(failure);
    }
    StringSink map;
    TextOut map_out(map);
    write_map_document(map_out, model);
    map_out.flush();
    std::string outcome = std::string(report.str()) + "|" + map.bytes;
    if (keep == KoltUnits::all) {
        StringSink scenario;
        TextOut scenario_out(scenario);
        write_scenario_document(scenario_out, model);
        scenario_out.flush();
        outcome += "|" + scenario.bytes;
    }
    return outcome;
}

void check_window(const std::uint8_t* data, std::size_t size, bool is_scenario) {
    KoltCursor whole(std::span<const std::uint8_t>(data, size));
    // Three bytes per read, as a file read in small pieces would arrive.
    test_support::PieceSource source(std::string(reinterpret_cast<const char*>(data), size), 3);
    KoltCursor windowed(source, 7 + size % 13);
    const std::string outcome = read_outcome(whole, is_scenario);
    if (outcome != read_outcome(windowed, is_scenario))
        std::abort();
    // A map conversion keeps no unit but the cities: the same report and map document, or the
    // same failure.
    KoltCursor again(std::span<const std::uint8_t>(data, size));
    const std::string cities = read_outcome(again, is_scenario, KoltUnits::cities);
    if (cities.starts_with("failed: ") ? outcome != cities : !outcome.starts_with(cities + "|"))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::WorkDir dir;
    ReportText report;
    fuzz::UnsyncedFileOps ops;
#if KOLT_SCENARIO
    dir.put_source("in.kos", data, size);
    // The two scenario commands alternate on the input's length, so both outputs are exercised.
    const bool map_only = size % 2 == 1;
    convert_kolt(map_only ? Document::map_from_scenario : Document::scenario, dir.path() + "in.kos",
                 report, ConvertOptions{std::nullopt, &ops, {}});
    const char* output = map_only ? "in_YORL_SCN_M" : "in_YORL_SCN";
    const char* header =
        map_only ? "** Scenario File (Source For Map) **\r\n" : "** Scenario File **\r\n";
#else
    dir.put_source("in.kol", data, size);
    convert_kolt(Document::map, dir.path() + "in.kol", report,
                 ConvertOptions{std::nullopt, &ops, {}});
    const char* output = "in_YORL";
    const char* header = "** Map File **\r\n";
#endif
    fuzz::check_report(report);
    fuzz::check_written_through(ops, dir.exists(output));
    check_window(data, size, kScenario);
    // Either the whole conversion succeeded, with its document, or nothing was written.
    if (report.str() == "File Error") {
        if (dir.exists(output))
            std::abort();
    } else if (report.str().rfind(header, 0) != 0 || !dir.exists(output)) {
        std::abort();
    }
    return 0;
}
