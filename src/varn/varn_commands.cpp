// The VARN conversions: load the file into a loaded state of their own, convert it into a model,
// and write the document through the output file.
#include "varn/varn_commands.h"

#include <string_view>
#include <utility>

#include "model/yorl_data.h"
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

ConversionStatus convert_varn(Document document, const std::string& path, ReportText& report,
                              MessageSink& sink, std::optional<std::uint8_t> scramble_mask,
                              FileOps& file_ops, std::string* reason,
                              std::optional<std::uint8_t>* found_mask,
                              const AfterDocument& after_document) {
    const Conversion conversion{SourceFormat::varn, document};
    const bool scenario_file = conversion.reads_scenario_file();
    const VarnFileKind kind = scenario_file ? VarnFileKind::scenario : VarnFileKind::map;
    VarnState state(sink, scramble_mask.value_or(YORL_VARN_SCRAMBLE_MASK));
    YORLData model;
    VarnLoadFailure failure;
    if (scramble_mask) {
        failure = read_varn_file(state, path, kind);
    } else {
        const VarnMaskedLoad load = read_varn_file_finding_mask(state, path, kind);
        failure = load.failure;
        if (found_mask != nullptr)
            *found_mask = load.found_mask;
    }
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
        if (reason != nullptr)
            *reason = failure_reason(failure, scenario_file);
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
    std::string why;
    if (after_document &&
        !after_document(conversion, model, output_path(path, conversion.output_suffix()), why)) {
        report.assign(kFailed);
        if (reason != nullptr)
            *reason = std::move(why);
        return ConversionStatus::output_failed;
    }
    report.assign(kConverted);
    report.append(output_path(path, conversion.output_suffix()));
    return ConversionStatus::converted;
}

ConversionStatus convert_varn(Document document, const std::string& path, ReportText& report,
                              MessageSink& sink, std::optional<std::uint8_t> scramble_mask) {
    SystemFileOps file_ops;
    return convert_varn(document, path, report, sink, scramble_mask, file_ops);
}
