// Between the product's UTF-8 texts and the UTF-16 texts of the wide Windows calls.
#pragma once

#include <string>
#include <string_view>

/// UTF-8 text as UTF-16; an invalid sequence becomes U+FFFD.
std::wstring utf16_from_utf8(std::string_view text);

/// UTF-16 text (a path the system handed back) as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8_from_utf16(std::wstring_view text);
