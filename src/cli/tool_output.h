// How the command-line tool writes what a user reads: a path in its lines, and a report on
// standard output.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

/// A path as the tool's own lines show it: its control characters (C0, DEL and the UTF-8 C1
/// ones) escaped as \n, \t, \r or \xNN for each byte, so that a file name neither breaks a
/// line in two nor drives a terminal; every other byte as it is.
std::string path_for_terminal(std::string_view path);

/// text with every occurrence of each of the paths shown as path_for_terminal shows it: a
/// report or a message bound for a terminal, where a path's control characters would drive it.
std::string with_paths_for_terminal(std::string_view text,
                                    std::initializer_list<std::string_view> paths);

/// The line break of standard output: this system's.
#ifdef _WIN32
inline constexpr std::string_view kOutputLineBreak = "\r\n";
#else
inline constexpr std::string_view kOutputLineBreak = "\n";
#endif

/// A report as standard output receives it: its lines ended with kOutputLineBreak and one more
/// after it. When several files convert (named), a line "==> PATH <==" (PATH as
/// path_for_terminal shows it) before it, and before
/// that an empty line unless it is the first report printed.
std::string report_output(std::string_view report, const std::string& path, bool named, bool first);
