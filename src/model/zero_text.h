// Texts stored in fixed fields and counted strings, which end at their first zero byte.
#pragma once

#include <cstring>
#include <string_view>

/// The text of stored bytes: up to the first zero byte, or all of them when none is zero, so
/// nothing past the stored bytes is read.
inline std::string_view text_to_zero(std::string_view bytes) {
    if (bytes.empty())
        return bytes;  // an empty view may have no bytes at all to search
    const void* zero = std::memchr(bytes.data(), '\0', bytes.size());
    return zero == nullptr
               ? bytes
               : bytes.substr(
                     0, static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data()));
}
