// Fuzz target: a VARN map or scenario file through its conversion command. Built once per file
// kind (VARN_SCENARIO set or not).
#include <cstdint>
#include <optional>

#include "fuzz_target.h"
#include "varn/varn_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::WorkDir dir;
    ReportText report;
    fuzz::CheckingSink sink;
    fuzz::UnsyncedFileOps ops;
    // Half the inputs are read with the build's mask given, half with the mask found from the
    // check values, as a run without --scramble-mask does.
    const std::optional<std::uint8_t> mask =
        (size / 2) % 2 == 0 ? std::optional<std::uint8_t>(YORL_VARN_SCRAMBLE_MASK) : std::nullopt;
#if VARN_SCENARIO
    const std::string source = dir.put_source("in.scn", data, size);
    const bool map_only = size % 2 == 1;
    convert_varn(map_only ? Document::map_from_scenario : Document::scenario, source, report, sink,
                 ConvertOptions{mask, &ops, {}});
    const char* output = map_only ? "in_YORL_SCN_M" : "in_YORL_SCN";
#else
    const std::string source = dir.put_source("in.map", data, size);
    convert_varn(Document::map, source, report, sink, ConvertOptions{mask, &ops, {}});
    const char* output = "in_YORL";
#endif
    fuzz::check_report(report);
    fuzz::check_written_through(ops, dir.exists(output));
    if (report.str() == "Conversion Failed\n\n") {
        if (dir.exists(output))
            std::abort();
    } else if (report.str() != "File Converted\n\n" + dir.path() + output || !dir.exists(output)) {
        std::abort();
    }
    return 0;
}
