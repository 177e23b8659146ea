// The value of the tool's --scramble-mask option.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/// A scramble mask given as decimal or 0x-hex, 0 to 127.
std::optional<std::uint8_t> parse_scramble_mask(std::string_view text);
