// The VARN conversions: load the file into a loaded state of their own, convert it into a model,
// and write the document through the output file.
#include "varn/varn_commands.h"

#include <string_view>
#include <utility>

#include "model/yorl_data.h"
#include "platform/source_file.h"
#include "varn/chunk_file.h"
#include "varn/varn_convert.h"
#include "varn/varn_load.h"
#include "varn/varn_state.h"
#include "writer/documents.h"

namespace {

// The only failure text of the VARN conversions, also when the output cannot be created or
// written (the product's rule).
constexpr std::string_view kFailed = "Conversion Failed\n\n";
constexpr std::string_view kConverted = "File Converted\n\n";

// Why a file did not load, for the caller's reason. The loads tell only that the container did
// not open or that its data is bad, so a failed open is repeated here to learn the container's
// refusal; a file that opens had bad data. map_result is load_varn_map's result (the section's
// error code once the container opened), or 0 for a scenario.
std::string load_failure_reason(VarnState& state, const std::string& path, bool scenario_file,
                                std::int16_t map_result) {
    // The magic of each kind of file, and the one version the loads accept.
    const std::uint32_t magic = four_cc(scenario_file ? "TSCN" : "TMAP");
    constexpr std::uint8_t kVersion = 1;
    std::int16_t error = 0;
    if (open_chunk_file(*state.source_files, path, magic, kVersion, kVersion, error) != nullptr) {
        return map_result == LOAD_ERR_MEMORY ? "out of memory"
                                             : "a chunk is missing, short, damaged or fails its "
                                               "check value";
    }
    switch (error) {
        case CHUNK_ERR_NOFILE: {
            std::error_code open_error;
            if (open_source_file(path, open_error) == nullptr)
                return source_open_reason(open_error);
            return "cannot be opened";
        }
        case CHUNK_ERR_MAGIC:
            return scenario_file ? "not a VARN scenario file" : "not a VARN map file";
        case CHUNK_ERR_OLD:
            return "made by an older version that cannot be read";
        case CHUNK_ERR_NEW:
            return "made by a newer version";
        case CHUNK_ERR_MEMORY:
            return "the chunk table is empty";
        default:
            return "the header or the chunk table cannot be read";
    }
}

}  // namespace

ConversionStatus convert_varn(Document document, const std::string& path, ReportText& report,
                              MessageSink& sink, std::uint8_t scramble_mask, FileOps& file_ops,
                              std::string* reason) {
    const Conversion conversion{SourceFormat::varn, document};
    VarnState state(sink, scramble_mask);
    YORLData model;
    bool loaded = false;
    std::int16_t map_result = 0;
    if (conversion.reads_scenario_file()) {
        loaded = load_varn_scenario(state, path) == 0;
        if (loaded) {
            varn_map_to_model(state, model);
            // Players, units, description and city owners are built for both documents; the
            // document only chooses what is written and under which name.
            varn_scenario_to_model(state, model);
        }
    } else {
        map_result = load_varn_map(state, path);
        loaded = map_result == 0;
        if (loaded)
            varn_map_to_model(state, model);
    }
    // The model holds copies of everything it needs: the loaded state goes before the document
    // is written, after a failed load as after a good one.
    varn_release(state);
    if (!loaded) {
        report.assign(kFailed);
        if (reason != nullptr)
            *reason =
                load_failure_reason(state, path, conversion.reads_scenario_file(), map_result);
        return ConversionStatus::source_failed;
    }

    std::error_code error;
    const bool written = write_conversion_document(conversion, path, model, file_ops, &error);
    if (!written) {
        report.assign(kFailed);
        if (reason != nullptr)
            *reason = output_failure_reason(error);
        return ConversionStatus::output_failed;
    }
    report.assign(kConverted);
    report.append(output_path(path, conversion.output_suffix()));
    return ConversionStatus::converted;
}

ConversionStatus convert_varn(Document document, const std::string& path, ReportText& report,
                              MessageSink& sink, std::uint8_t scramble_mask) {
    SystemFileOps file_ops;
    return convert_varn(document, path, report, sink, scramble_mask, file_ops);
}
