// The three KOLT conversion commands behind the dialog's KOLT buttons.
#pragma once

#include <string_view>

#include "model/report_text.h"
#include "writer/output_file.h"

enum class KoltFileKind { map, scenario };

/// Converts a KOLT map file: report "** Map File **\r\n" and the summary, or "File Error".
void convert_kolt_map(std::string_view directory, std::string_view file_name, ReportText& report,
                      FileOps& file_ops = system_file_ops());

/// Converts a KOLT scenario file into a scenario document, or with map_only into the map document
/// of its map.
void convert_kolt_scenario(std::string_view directory, std::string_view file_name,
                           ReportText& report, bool map_only,
                           FileOps& file_ops = system_file_ops());

/// The routine the three commands share; false when the file could not be read or the output
/// could not be written.
bool convert_kolt_file(KoltFileKind kind, bool map_only, std::string_view directory,
                       std::string_view file_name, ReportText& report,
                       FileOps& file_ops = system_file_ops());
