// The VARN commands: load the file into a loaded state of their own, convert it into a model,
// and write the document through the output file.
#include "varn/varn_commands.h"

#include <string_view>

#include "model/yorl_data.h"
#include "varn/varn_convert.h"
#include "varn/varn_load.h"
#include "varn/varn_state.h"
#include "writer/documents.h"

namespace {

constexpr std::string_view kConverted = "File Converted\n\n";

enum class VarnDocument { map, scenario };

// Writes the model's document to the output path and reports the outcome.
void write_document(const YORLData& model, VarnDocument document, const std::string& path,
                    std::string_view suffix, ReportText& report, FileOps& file_ops) {
    const std::string target = output_path(path, suffix);
    const bool written = write_output_file(
        target,
        [&](TextOut& out) {
            if (document == VarnDocument::scenario) {
                write_scenario_document(out, model);
            } else {
                write_map_document(out, model);
            }
        },
        file_ops);
    if (!written) {
        report.assign(kVarnFailed);
        return;
    }
    report.assign(kConverted);
    report.append(target);
}

}  // namespace

void convert_varn_map(const std::string& path, ReportText& report, MessageSink& sink,
                      const VarnOptions& options) {
    VarnState state(sink, options.scramble_mask);
    YORLData model;
    const bool loaded = load_varn_map(state, path) == 0;
    if (loaded)
        varn_map_to_model(state, model);
    // The model holds copies of everything it needs: the loaded state goes before the document
    // is written, after a failed load as after a good one.
    varn_release(state);

    if (!loaded) {
        report.assign(kVarnFailed);
        return;
    }
    write_document(model, VarnDocument::map, path, output_suffix(false, false), report,
                   *options.file_ops);
}

void convert_varn_scenario(const std::string& path, ReportText& report, bool map_only,
                           MessageSink& sink, const VarnOptions& options) {
    VarnState state(sink, options.scramble_mask);
    YORLData model;
    const bool loaded = load_varn_scenario(state, path) == 0;
    if (loaded) {
        varn_map_to_model(state, model);
        // Players, units, description and city owners are built in both modes; map_only only
        // chooses the document and its name.
        varn_scenario_to_model(state, model);
    }
    varn_release(state);

    if (!loaded) {
        report.assign(kVarnFailed);
        return;
    }
    write_document(model, map_only ? VarnDocument::map : VarnDocument::scenario, path,
                   output_suffix(true, map_only), report, *options.file_ops);
}
