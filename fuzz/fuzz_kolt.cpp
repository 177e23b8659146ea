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

std::string read_outcome(KoltCursor& in, bool is_scenario) {
    YORLData model;
    ReportText report;
    if (!read_kolt_file(in, is_scenario, model, report))
        return "failed";
    StringSink sink;
    TextOut out(sink);
    write_scenario_document(out, model);
    write_map_document(out, model);
    out.flush();
    return std::string(report.str()) + "|" + sink.bytes;
}

void check_window(const std::uint8_t* data, std::size_t size, bool is_scenario) {
    KoltCursor whole(std::span<const std::uint8_t>(data, size));
    // Three bytes per read, as a file read in small pieces would arrive.
    test_support::PieceSource source(std::string(reinterpret_cast<const char*>(data), size), 3);
    KoltCursor windowed(source, 7 + size % 13);
    if (read_outcome(whole, is_scenario) != read_outcome(windowed, is_scenario))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::WorkDir dir;
    ReportText report;
#if KOLT_SCENARIO
    dir.put_source("in.kos", data, size);
    // The two scenario commands alternate on the input's length, so both outputs are exercised.
    const bool map_only = size % 2 == 1;
    convert_kolt(map_only ? Document::map_from_scenario : Document::scenario, dir.path() + "in.kos",
                 report);
    const char* output = map_only ? "in_YORL_SCN_M" : "in_YORL_SCN";
    const char* header =
        map_only ? "** Scenario File (Source For Map) **\r\n" : "** Scenario File **\r\n";
#else
    dir.put_source("in.kol", data, size);
    convert_kolt(Document::map, dir.path() + "in.kol", report);
    const char* output = "in_YORL";
    const char* header = "** Map File **\r\n";
#endif
    fuzz::check_report(report);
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
