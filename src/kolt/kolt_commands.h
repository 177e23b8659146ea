// The three KOLT conversion commands behind the dialog's KOLT buttons.
#pragma once

#include <string_view>

#include "kolt/kolt_reader.h"
#include "model/report_text.h"
#include "model/yorl_data.h"
#include "writer/output_file.h"
#include "writer/text_out.h"

/// The only failure text of the KOLT commands.
inline constexpr std::string_view kKoltFileError = "File Error";

/// Converts a KOLT map file: report "** Map File **\r\n" and the summary, or "File Error".
void convert_kolt_map(std::string_view directory, std::string_view file_name, ReportText& report,
                      FileOps& file_ops = system_file_ops());

/// Converts a KOLT scenario file into a scenario document, or with map_only into the map document
/// of its map.
void convert_kolt_scenario(std::string_view directory, std::string_view file_name,
                           ReportText& report, bool map_only,
                           FileOps& file_ops = system_file_ops());

/// The routine the three commands share; false when the file could not be read or the output
/// could not be written. Appends the summary lines to the report (after the command's header).
bool convert_kolt_file(KoltFileKind kind, bool map_only, std::string_view directory,
                       std::string_view file_name, ReportText& report,
                       FileOps& file_ops = system_file_ops());

/// The suffix of the output name: "_YORL" for a map file, "_YORL_SCN" for a scenario file, and
/// "_YORL_SCN_M" for the map document of a scenario file.
std::string_view kolt_output_suffix(KoltFileKind kind, bool map_only);

/// Writes the document a command writes for a model read whole: the scenario document for a
/// scenario file without map_only, else the map document.
void write_kolt_document(TextOut& out, const YORLData& model, KoltFileKind kind, bool map_only);
