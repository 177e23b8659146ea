// Fuzz target: a KOLT map or scenario file through its conversion command. Built once per file
// kind (KOLT_SCENARIO set or not).
#include "fuzz_target.h"
#include "kolt/kolt_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::WorkDir dir;
    ReportText report;
#if KOLT_SCENARIO
    dir.put_source("in.kos", data, size);
    // The two scenario commands alternate on the input's length, so both outputs are exercised.
    const bool map_only = size % 2 == 1;
    convert_kolt_scenario(dir.path(), "in.kos", report, map_only);
    const char* output = map_only ? "in_YORL_SCN_M" : "in_YORL_SCN";
    const char* header = map_only ? "** Scenario File (Source For Map) **\r\n"
                                  : "** Scenario File **\r\n";
#else
    dir.put_source("in.kol", data, size);
    convert_kolt_map(dir.path(), "in.kol", report);
    const char* output = "in_YORL";
    const char* header = "** Map File **\r\n";
#endif
    fuzz::check_report(report);
    // Either the whole conversion succeeded, with its document, or nothing was written.
    if (report.str() == "File Error") {
        if (dir.exists(output)) std::abort();
    } else if (report.str().rfind(header, 0) != 0 || !dir.exists(output)) {
        std::abort();
    }
    return 0;
}
