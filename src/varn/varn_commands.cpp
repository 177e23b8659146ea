// The VARN conversions: load the file into a loaded state of their own, convert it into a model,
// and write the document through the output file.
#include "varn/varn_commands.h"

#include <string_view>
#include <utility>

#include "model/yorl_data.h"
#include "platform/source_file.h"
#include "varn/varn_convert.h"
#include "varn/varn_load.h"
#include "varn/varn_state.h"
#include "writer/documents.h"

namespace {

// The only failure text of the VARN conversions, also when the output cannot be created or
// written (the product's rule).
constexpr std::string_view kFailed = "Conversion Failed\n\n";
constexpr std::string_view kConverted = "File Converted\n\n";

}  // namespace

ConversionOutcome convert_varn(Document document, const std::string& path, ReportText& report,
                               MessageSink& sink, const ConvertOptions& options) {
    const Conversion conversion{SourceFormat::varn, document};
    const bool scenario_file = conversion.reads_scenario_file();
    const VarnFileKind kind = scenario_file ? VarnFileKind::scenario : VarnFileKind::map;
    SystemSourceFiles system_files;
    VarnState state(sink, options.scramble_mask.value_or(YORL_VARN_SCRAMBLE_MASK),
                    options.source_files != nullptr ? *options.source_files : system_files);
    YORLData model;
    ConversionOutcome outcome;
    VarnLoadFailure failure;
    if (options.scramble_mask) {
        failure = read_varn_file(state, path, kind);
    } else {
        const VarnMaskedLoad load = read_varn_file_finding_mask(state, path, kind);
        failure = load.failure;
        outcome.found_mask = load.found_mask;
    }
    outcome.warnings = state.warnings;
    if (!failure.failed()) {
        varn_map_to_model(state, model);
        // Players, units, description and city owners are built for both documents; the
        // document only chooses what is written and under which name.
        if (scenario_file)
            varn_scenario_to_model(state, model);
    }
    // The model holds copies of everything it needs: the loaded state goes before the document
    // is written, after a failed load as after a good one.
    varn_release(state);
    if (failure.failed()) {
        // A scenario that does not load says why in its "File Error!" message; a map is silent.
        if (scenario_file)
            sink.load_error("File Error!", scenario_load_error_text(path, failure));
        report.assign(kFailed);
        outcome.status = ConversionStatus::source_failed;
        outcome.reason = failure_reason(failure, scenario_file);
        return outcome;
    }

    if (write_document_of(conversion, path, model, options, outcome)) {
        report.assign(kConverted);
        report.append(outcome.document_path);
    } else {
        report.assign(kFailed);
    }
    return outcome;
}
