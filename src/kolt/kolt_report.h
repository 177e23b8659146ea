// The summary lines that the KOLT reader appends to the report while it reads.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "model/report_text.h"

/// Records per full 32-bit type value, in ascending signed order.
using KoltTypeCounts = std::map<std::int32_t, std::int64_t>;

/// "Terrain Database: NAME\r\n" or "Unit Database: NAME\r\n", unless the name is absent or
/// exactly "HCDB".
void report_database(ReportText& report, std::string_view label, bool present,
                     std::string_view name);

/// "Width: W  Height: H, WRAP\r\n" and an empty line.
void report_size(ReportText& report, std::int32_t width, std::int32_t height, std::uint8_t wrap_we,
                 std::uint8_t wrap_ns);

/// "COUNT WORDS\r\n" for a list count that is not 0 (as read, a negative count with its sign).
void report_count(ReportText& report, std::int32_t count, std::string_view words);

/// The units block: an empty line, the total (with capitals and importants when either is not
/// 0), the rule, one line per type and an empty line.
void report_units(ReportText& report, std::int32_t unit_count, std::int64_t capitals,
                  std::int64_t importants, const KoltTypeCounts& types);

/// The players block: an empty line, "N players", an empty line, the description when present,
/// and the closing "\r\n".
void report_players(ReportText& report, std::int64_t players, bool has_description,
                    std::string_view description);
