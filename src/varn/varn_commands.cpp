// The VARN conversions: load the file into a loaded state of their own, convert it into a model,
// and write the document through the output file.
#include "varn/varn_commands.h"

#include <string_view>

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
                              MessageSink& sink, std::uint8_t scramble_mask, FileOps& file_ops) {
    const Conversion conversion{SourceFormat::varn, document};
    VarnState state(sink, scramble_mask);
    YORLData model;
    bool loaded = false;
    if (conversion.reads_scenario_file()) {
        loaded = load_varn_scenario(state, path) == 0;
        if (loaded) {
            varn_map_to_model(state, model);
            // Players, units, description and city owners are built for both documents; the
            // document only chooses what is written and under which name.
            varn_scenario_to_model(state, model);
        }
    } else {
        loaded = load_varn_map(state, path) == 0;
        if (loaded)
            varn_map_to_model(state, model);
    }
    // The model holds copies of everything it needs: the loaded state goes before the document
    // is written, after a failed load as after a good one.
    varn_release(state);
    if (!loaded) {
        report.assign(kFailed);
        return ConversionStatus::source_failed;
    }

    const std::string target = output_path(path, conversion.output_suffix());
    const bool written = write_output_file(
        target,
        [&](TextOut& out) {
            if (conversion.writes_scenario_document()) {
                write_scenario_document(out, model);
            } else {
                write_map_document(out, model);
            }
        },
        file_ops);
    if (!written) {
        report.assign(kFailed);
        return ConversionStatus::output_failed;
    }
    report.assign(kConverted);
    report.append(target);
    return ConversionStatus::converted;
}
