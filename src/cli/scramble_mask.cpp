// A scramble mask as the tool's option gives it: decimal or 0x-hex, 0 to 127.
#include "cli/scramble_mask.h"

#include <charconv>
#include <system_error>

std::optional<std::uint8_t> parse_scramble_mask(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 127) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}
