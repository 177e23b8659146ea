// Output files: the output path next to the source, and writing a document so that a failure
// never leaves a partial file or destroys an earlier output.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/output_files.h"
#include "writer/text_out.h"

/// Where the file name of path starts: after its last folder separator ("/"; on Windows also a
/// backslash and the ":" of a drive), or 0 for a bare name.
std::size_t file_name_at(std::string_view path);

/// The output path: the source path less the last four characters of its file name (the dot and
/// the three-letter extension; a shorter name loses all of its characters, never any of the
/// directory), followed by the suffix. With a folder, the same file name in that folder instead
/// of the source's.
std::string output_path(std::string_view source_path, std::string_view suffix,
                        std::string_view folder = {});

/// The temporary names that every conversion of a target looks at for files that killed
/// conversions left: as many conversions of one output at a time as commonly run. More writers at
/// once take further names, up to kTemporaryNames.
inline constexpr int kTemporarySlots = 16;
/// The most temporary names a target has; a writer that finds them all taken fails with "device
/// or resource busy".
inline constexpr int kTemporaryNames = 10000;

/// Temporary name number slot (0 .. kTemporaryNames - 1) of target: hidden, in the target's
/// directory, and short whatever the length of the target's name (it is named by a hash of that
/// name, so the next conversion of the same output finds what a killed one left behind).
std::string temporary_name(std::string_view target, int slot);

/// Writes a document to target. The bytes go to a new unnamed (or else hidden temporary) file in
/// the target's directory, which replaces target only after the document was written, flushed to
/// the disk and closed without error; the directory is flushed after the rename.
/// The new document takes the permissions (and owner, where it may) of the target it replaces.
/// Every call first removes the target's temporary files that killed conversions left and that
/// are unchanged for 10 seconds (FileOps::remove_if_abandoned).
/// Returns false on any failure; then no temporary file remains and an earlier target is intact,
/// and error (when given) receives the error of the file call that failed (empty when that call
/// left none), or std::errc::not_enough_memory when write ran out of memory.
bool write_output_file(const std::string& target, const std::function<void(TextOut&)>& write,
                       FileOps& ops, std::error_code* error = nullptr);
/// The same with the operating system's file calls.
bool write_output_file(const std::string& target, const std::function<void(TextOut&)>& write);
