// Between the product's UTF-8 texts and the UTF-16 texts of the wide Windows calls: the one
// conversion every caller uses.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

/// UTF-8 text as UTF-16; an invalid sequence becomes U+FFFD. For texts that are shown.
std::wstring utf16_from_utf8(std::string_view text);

/// UTF-8 text as UTF-16, refusing what is not UTF-8 rather than replacing it: for a path, which
/// with a U+FFFD in it would name another file. Empty, with error illegal_byte_sequence (invalid
/// UTF-8) or value_too_large (longer than the calls take), when it cannot convert.
std::wstring utf16_from_utf8(std::string_view text, std::error_code& error);

/// UTF-16 text (a path the system handed back, an argument) as UTF-8; a lone surrogate becomes
/// U+FFFD.
std::string utf8_from_utf16(std::wstring_view text);
