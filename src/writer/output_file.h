// Output files: the output path next to the source, and writing a document so that a failure
// never leaves a partial file or destroys an earlier output.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/output_files.h"
#include "writer/text_out.h"

/// The suffix of an output name: "_YORL" for the document of a map file, "_YORL_SCN" for the
/// scenario document of a scenario file, and "_YORL_SCN_M" for the map document of a scenario
/// file. Every command names its output with it.
std::string_view output_suffix(bool scenario_file, bool map_only);

/// The output path: the source path less the last four characters of its file name (the dot and
/// the three-letter extension; a shorter name loses all of its characters, never any of the
/// directory), followed by the suffix.
std::string output_path(std::string_view source_path, std::string_view suffix);

/// Writes a document to target. The bytes go to a new unnamed (or else hidden temporary) file in
/// the target's directory, which replaces target only after the document was written, flushed
/// and closed without error.
/// Returns false on any failure; then no temporary file remains and an earlier target is intact.
bool write_output_file(const std::string& target, const std::function<void(TextOut&)>& write,
                       FileOps& ops = system_file_ops());
