// The two VARN conversion commands behind the dialog's VARN buttons.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/report_text.h"
#include "varn/message_sink.h"
#include "writer/output_file.h"

/// How a VARN command reads and writes; the defaults are the product's.
struct VarnOptions {
    /// The scramble mask of packed chunks (0 to 0x7F); the build setting by default.
    std::uint8_t scramble_mask = YORL_VARN_SCRAMBLE_MASK;
    /// The file calls used for the output document.
    FileOps* file_ops = &system_file_ops();
};

/// The only failure text of the VARN commands, also when the output cannot be created or written
/// (the product's rule): no file is left then, and an earlier output stays as it was.
inline constexpr std::string_view kVarnFailed = "Conversion Failed\n\n";

/// Converts a VARN map file (full path) into "<path less 4>_YORL". The report becomes
/// "File Converted\n\n" and the output path, or "Conversion Failed\n\n".
void convert_varn_map(const std::string& path, ReportText& report, MessageSink& sink,
                      const VarnOptions& options = {});

/// Converts a VARN scenario file into a scenario document ("_YORL_SCN"), or with map_only into
/// its map document ("_YORL_SCN_M"). Reports as convert_varn_map.
void convert_varn_scenario(const std::string& path, ReportText& report, bool map_only,
                           MessageSink& sink, const VarnOptions& options = {});
