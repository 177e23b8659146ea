// Paths and errors for the wide-character Windows file calls.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <system_error>

/// path, given in UTF-8, as the wide file calls take it: UTF-16, made absolute, and with the
/// \\?\ prefix when it is too long for the classic MAX_PATH limit. Empty, with error telling why,
/// when path is not UTF-8 or names no place.
std::wstring wide_path(const std::string& path, std::error_code& error);

/// The error a Windows error code stands for: a std::errc value where one means the same (no such
/// file, permission denied, file exists, ...), else the code itself in the system category.
std::error_code windows_error(DWORD code);

/// Sets errno from a Windows error code, as the descriptor calls of FileOps report.
void set_errno_from(DWORD code);
