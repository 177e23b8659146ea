// Between the product's UTF-8 texts and the UTF-16 texts of the wide Windows calls.
#include "platform/wide_text_win32.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>

namespace {

// text as UTF-16 under the conversion's flags; empty, with error set, when the text is longer
// than the call's int length or (with MB_ERR_INVALID_CHARS) is not UTF-8.
std::wstring utf16(std::string_view text, DWORD flags, std::error_code& error) {
    error.clear();
    if (text.empty())
        return {};
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        error = std::make_error_code(std::errc::value_too_large);
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, flags, text.data(), size, nullptr, 0);
    if (length <= 0) {
        error = std::make_error_code(std::errc::illegal_byte_sequence);
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, flags, text.data(), size, wide.data(), length);
    return wide;
}

}  // namespace

std::wstring utf16_from_utf8(std::string_view text) {
    std::error_code error;
    return utf16(text, 0, error);
}

std::wstring utf16_from_utf8(std::string_view text, std::error_code& error) {
    return utf16(text, MB_ERR_INVALID_CHARS, error);
}

std::string utf8_from_utf16(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX))
        return {};
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}
