// The KOLT conversions: read the whole source into a model, and only then write the document
// through the output file.
#include "kolt/kolt_commands.h"

#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

#include "kolt/kolt_reader.h"
#include "model/yorl_data.h"
#include "platform/source_file.h"
#include "writer/documents.h"

namespace {

// Reads the source file into the model, appending the summary lines to the report; on failure
// reason receives why.
bool read_source(const std::string& path, SourceFiles* files, Conversion conversion,
                 YORLData& model, ReportText& report, std::string& reason) {
    std::error_code error;
    const std::unique_ptr<SourceFile> source =
        files != nullptr ? files->open(path, error) : open_source_file(path, error);
    if (!source) {
        reason = source_open_reason(error);
        return false;
    }
    try {
        KoltCursor in(*source, kKoltReadWindow);
        // A map document lists no unit but the cities: the others are only counted.
        const KoltUnits keep =
            conversion.writes_scenario_document() ? KoltUnits::all : KoltUnits::cities;
        const KoltFailure failure =
            read_kolt_file(in, conversion.reads_scenario_file(), model, report, keep);
        if (!failure.failed())
            return true;
        reason = kolt_failure_reason(failure);
        return false;
    } catch (const std::bad_alloc&) {
        // Counts are checked against the file's size, but a large file with holes can still
        // claim more memory than the machine has: it fails like any other unreadable file.
        reason = "out of memory";
        return false;
    }
}

std::string_view header_line(Document document) {
    switch (document) {
        case Document::map:
            return "** Map File **\r\n";
        case Document::scenario:
            return "** Scenario File **\r\n";
        case Document::map_from_scenario:
            return "** Scenario File (Source For Map) **\r\n";
    }
    return {};
}

}  // namespace

ConversionOutcome convert_kolt(Document document, const std::string& path, ReportText& report,
                               const ConvertOptions& options) {
    const Conversion conversion{SourceFormat::kolt, document};
    report.assign(header_line(document));
    ConversionOutcome outcome;

    YORLData model;
    if (!read_source(path, options.source_files, conversion, model, report, outcome.reason)) {
        // The only failure text of the KOLT conversions: no partial summary is ever shown.
        report.assign("File Error");
        outcome.status = ConversionStatus::source_failed;
        return outcome;
    }

    // The output is written only after the whole file was read; a failure to create, write or
    // rename it leaves no file and keeps an earlier output (write_output_file). It is reported
    // with the same text as an unreadable source (the product's own rule).
    if (!write_document_of(conversion, path, model, options, outcome))
        report.assign("File Error");
    return outcome;
}
