// The document texts of all 65,536 unit type codes, built once at compile time.
#include "model/basic_id.h"

#include <array>

namespace {

struct CodeEntry {
    char text[2];
    std::uint8_t length;
};

struct Renamed {
    const char* code;
    const char* text;
};

// Codes written under another name than their own characters. Every other code of the code
// table is written as itself, which the fallback below already gives.
constexpr Renamed kRenamed[] = {{"DD", "DE"}, {"ST", "AS"}, {"SC", "AC"}};

// The code's two characters as a text, which ends at its first zero byte: a code whose low byte
// is zero gives one character, and one whose high byte is zero the empty text.
constexpr CodeEntry own_characters(std::uint16_t value) {
    CodeEntry entry{{0, 0}, 0};
    const auto first = static_cast<char>(value >> 8);
    const auto second = static_cast<char>(value & 0xFF);
    if (first == 0) return entry;
    entry.text[entry.length++] = first;
    if (second != 0) entry.text[entry.length++] = second;
    return entry;
}

constexpr std::array<CodeEntry, 65536> make_table() {
    std::array<CodeEntry, 65536> table{};
    for (std::uint32_t v = 0; v < 65536; ++v) table[v] = own_characters(static_cast<std::uint16_t>(v));
    for (const Renamed& r : kRenamed) {
        table[BasicId(r.code).value()] = CodeEntry{{r.text[0], r.text[1]}, 2};
    }
    table[0xFFFF] = CodeEntry{{'N', 'E'}, 2};
    return table;
}

constexpr std::array<CodeEntry, 65536> kCodeTexts = make_table();

}  // namespace

std::string_view code_text(BasicId code) {
    const CodeEntry& entry = kCodeTexts[code.value()];
    return {entry.text, entry.length};
}
