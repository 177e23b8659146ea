// The program's standard streams and arguments, as the command-line tool sees them.
#pragma once

#include <string>
#include <vector>

/// Makes standard output and standard error pass every byte as it is, so that a report's "\r\n"
/// goes out unchanged (a Windows text stream would write each line feed as "\r\n").
void use_binary_standard_streams();

/// True when standard error is a terminal that shows the progress bar (so a progress bar drawn
/// there is seen, not stored). On Windows the console is asked here to understand the bar's
/// cursor controls; a console that cannot counts as no terminal.
bool stderr_is_terminal();

#ifdef _WIN32
/// The program's arguments, as the wide entry point receives them in UTF-16, in UTF-8.
std::vector<std::string> utf8_arguments(int argc, wchar_t** argv);
#endif
