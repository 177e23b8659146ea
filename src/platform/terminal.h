// The program's standard streams and arguments, as the command-line tool sees them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

/// Makes standard output and standard error pass every byte as it is, so that a report's "\r\n"
/// goes out unchanged (a Windows text stream would write each line feed as "\r\n").
void use_binary_standard_streams();

/// True when standard error is a terminal that shows the progress bar (so a progress bar drawn
/// there is seen, not stored). On Windows the console is asked here to understand the bar's
/// cursor controls; a console that cannot counts as no terminal.
bool stderr_is_terminal();

/// True when stream (standard output or standard error) is a terminal or a console, where a
/// control character would drive the screen; false for a file or a pipe.
bool is_terminal(std::FILE* stream);

/// Writes text (UTF-8) to stream, standard output or standard error. On a Windows console as
/// wide characters, so that the console shows every name as it is whatever its code page; to a
/// file or a pipe, and on POSIX systems, the bytes as they are.
void write_text(std::FILE* stream, std::string_view text);

/// Whether the program runs in a console made for it alone, which closes as soon as it ends: on
/// Windows, started by a double-click in Explorer. Never on POSIX systems.
bool console_is_own();

/// Writes prompt to standard output and waits for a key at the console.
void wait_for_key(std::string_view prompt);

#ifdef _WIN32
/// Writes text (UTF-8) to the console behind the handle console as UTF-16; false, with nothing
/// written, when it is no console.
bool write_console(void* console, std::string_view text);

/// The program's arguments, as the wide entry point receives them in UTF-16, in UTF-8.
std::vector<std::string> utf8_arguments(int argc, wchar_t** argv);
#endif
