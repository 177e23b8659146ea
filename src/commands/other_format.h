// A file chosen for a conversion that reads another kind of file: what the file is, judged from
// its first bytes, and which command reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/conversion.h"

class SourceFiles;

/// The bytes other_format_reason looks at: the start of a file.
inline constexpr std::size_t kFormatMarkSize = 4;

/// The kind of file its first bytes show, as the conversion that reads it: a VARN map starts
/// with "TMAP", a VARN scenario with "TSCN". Nothing for any other start (a KOLT file carries no
/// mark of its own, so it is never recognised this way).
std::optional<Conversion> conversion_for_start(std::span<const std::uint8_t> first_bytes);

/// Why conversion cannot read a file that starts with first_bytes, when they show a file of
/// another kind: "a VARN map file: use Convert VARN Map" (buttons), "a VARN map file: use
/// --command varn-map" (options). Nothing when the start shows no kind, or a kind the conversion
/// reads.
std::optional<std::string> other_format_reason(Conversion conversion,
                                               std::span<const std::uint8_t> first_bytes,
                                               CommandNames names);

/// other_format_reason for the file at path (opened through files, or the system's when null),
/// reading its first bytes; nothing when the file cannot be opened or read.
std::optional<std::string> other_format_reason_of_file(Conversion conversion,
                                                       const std::string& path, CommandNames names,
                                                       SourceFiles* files = nullptr);
