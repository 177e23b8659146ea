// The KOLT summary lines, each built with the exact words and order the report box shows.
#include "kolt/kolt_report.h"

#include <string>

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void append_number(ReportText& report, std::int64_t value) {
    report.append(std::to_string(value));
}

std::string_view wrap_text(std::uint8_t wrap_we, std::uint8_t wrap_ns) {
    if (wrap_we != 0)
        return wrap_ns != 0 ? "N-S and W-E wrap" : "W-E wrap only";
    return wrap_ns != 0 ? "N-S wrap only" : "no wrap";
}

}  // namespace

void report_database(ReportText& report, std::string_view label, bool present,
                     std::string_view name) {
    if (!present || name == "HCDB")
        return;
    report.append(label);
    report.append(name);
    report.append(kLineEnd);
}

void report_size(ReportText& report, std::int32_t width, std::int32_t height, std::uint8_t wrap_we,
                 std::uint8_t wrap_ns) {
    report.append("Width: ");
    append_number(report, width);
    report.append("  Height: ");
    append_number(report, height);
    report.append(", ");
    report.append(wrap_text(wrap_we, wrap_ns));
    report.append(kLineEnd);
    report.append(kLineEnd);
}

void report_count(ReportText& report, std::int32_t count, std::string_view words) {
    if (count == 0)
        return;
    append_number(report, count);
    report.append(" ");
    report.append(words);
    report.append(kLineEnd);
}

void report_units(ReportText& report, std::int32_t unit_count, std::int64_t capitals,
                  std::int64_t importants, const KoltTypeCounts& types) {
    report.append(kLineEnd);
    append_number(report, unit_count);
    report.append(" Total Units");
    if (capitals != 0 || importants != 0) {
        report.append(", ");
        append_number(report, capitals);
        report.append(" capitals, ");
        append_number(report, importants);
        report.append(" importants");
    }
    report.append(kLineEnd);
    report.append("-----------");
    report.append(kLineEnd);
    for (const auto& [type, count] : types) {
        append_number(report, count);
        report.append(" ");
        // The product's own rule: a zero byte of a type code is left out of its line, which
        // keeps its "\r\n" (the report never holds a zero byte).
        const auto value = static_cast<std::uint32_t>(type);
        const char chars[2] = {static_cast<char>((value >> 8) & 0xFF),
                               static_cast<char>(value & 0xFF)};
        for (char c : chars) {
            if (c != '\0')
                report.append(std::string_view(&c, 1));
        }
        report.append(kLineEnd);
    }
    report.append(kLineEnd);
}

void report_players(ReportText& report, std::int64_t players, bool has_description,
                    std::string_view description) {
    report.append(kLineEnd);
    append_number(report, players);
    report.append(" players");
    report.append(kLineEnd);
    report.append(kLineEnd);
    if (has_description)
        report.append(description);
    report.append(kLineEnd);
}
