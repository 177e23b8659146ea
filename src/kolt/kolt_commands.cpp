// The KOLT commands: read the whole source into a model, and only then write the document
// through the output file.
#include "kolt/kolt_commands.h"

#include <cstdint>
#include <new>
#include <string>

#include "platform/source_file.h"
#include "writer/documents.h"

namespace {

// Reads the source file into the model.
bool read_source(const std::string& path, KoltFileKind kind, YORLData& model, ReportText& report) {
    std::error_code error;
    const std::unique_ptr<SourceFile> source = open_source_file(path, error);
    if (!source)
        return false;
    try {
        KoltCursor in(*source, kKoltReadWindow);
        return read_kolt_file(in, kind == KoltFileKind::scenario, model, report);
    } catch (const std::bad_alloc&) {
        // Counts are checked against the file's size, but a large file with holes can still
        // claim more memory than the machine has: it fails like any other unreadable file.
        return false;
    }
}

void run_command(std::string_view header, KoltFileKind kind, bool map_only,
                 std::string_view directory, std::string_view file_name, ReportText& report,
                 FileOps& file_ops) {
    report.assign(header);
    // The only failure text of the KOLT commands, also when the output cannot be created or
    // written (the product's own rule): no partial summary is ever shown.
    if (!convert_kolt_file(kind, map_only, directory, file_name, report, file_ops)) {
        report.assign(kKoltFileError);
    }
}

}  // namespace

std::string_view kolt_output_suffix(KoltFileKind kind, bool map_only) {
    return output_suffix(kind == KoltFileKind::scenario, map_only);
}

void write_kolt_document(TextOut& out, const YORLData& model, KoltFileKind kind, bool map_only) {
    if (kind == KoltFileKind::scenario && !map_only) {
        write_scenario_document(out, model);
    } else {
        write_map_document(out, model);
    }
}

bool convert_kolt_file(KoltFileKind kind, bool map_only, std::string_view directory,
                       std::string_view file_name, ReportText& report, FileOps& file_ops) {
    std::string source_path(directory);
    source_path += file_name;

    YORLData model;
    if (!read_source(source_path, kind, model, report))
        return false;

    // The output is written only after the whole file was read; a failure to create, write or
    // rename it leaves no file and keeps an earlier output (write_output_file).
    return write_output_file(
        output_path(source_path, kolt_output_suffix(kind, map_only)),
        [&](TextOut& out) { write_kolt_document(out, model, kind, map_only); }, file_ops);
}

void convert_kolt_map(std::string_view directory, std::string_view file_name, ReportText& report,
                      FileOps& file_ops) {
    run_command("** Map File **\r\n", KoltFileKind::map, false, directory, file_name, report,
                file_ops);
}

void convert_kolt_scenario(std::string_view directory, std::string_view file_name,
                           ReportText& report, bool map_only, FileOps& file_ops) {
    run_command(map_only ? "** Scenario File (Source For Map) **\r\n" : "** Scenario File **\r\n",
                KoltFileKind::scenario, map_only, directory, file_name, report, file_ops);
}
