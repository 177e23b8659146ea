// The characters that separate a path's folders, and where its file name starts: after the last
// of them.
#pragma once

#include <string_view>

// kPathSeparators: the characters between two folders' names. On POSIX systems only "/": a "\"
// is an ordinary character of a file name there. On Windows also "\".
// kFolderSeparators: the characters that end a path's folder part: those, and on Windows the ":"
// of a drive, as in "C:map.kol" (a ":" that ends a path is the drive's, not a separator to trim).
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
inline constexpr std::string_view kFolderSeparators = "/\\:";
#else
inline constexpr std::string_view kPathSeparators = "/";
inline constexpr std::string_view kFolderSeparators = "/";
#endif

/// What the program puts between a folder and a name it joins: the system's own separator.
#ifdef _WIN32
inline constexpr char kJoinSeparator = '\\';
#else
inline constexpr char kJoinSeparator = '/';
#endif

/// Whether c is one of kPathSeparators.
constexpr bool is_path_separator(char c) {
    return kPathSeparators.find(c) != std::string_view::npos;
}
