// Where a path's file name starts: after the last character that separates folders.
#pragma once

#include <string_view>

/// The characters that end a path's folder part. On POSIX systems only "/": a "\" is an ordinary
/// character of a file name there. On Windows also "\" and the ":" of a drive, as in "C:map.kol".
#ifdef _WIN32
inline constexpr std::string_view kFolderSeparators = "/\\:";
#else
inline constexpr std::string_view kFolderSeparators = "/";
#endif
