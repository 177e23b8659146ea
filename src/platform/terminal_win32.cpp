// The standard streams and the UTF-16 arguments of a Windows console program.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/terminal.h"
#include "platform/wide_text_win32.h"
#include "platform/windows_path_win32.h"

void use_binary_standard_streams() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

bool stderr_is_terminal() {
    const HANDLE console = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (console == nullptr || console == INVALID_HANDLE_VALUE || !::GetConsoleMode(console, &mode))
        return false;  // a file or a pipe
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::vector<std::string> utf8_arguments(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    // A lone surrogate, which names no file that could be opened, becomes U+FFFD.
    for (int i = 0; i < argc; ++i)
        arguments.push_back(utf8_from_utf16(argv[i]));
    return arguments;
}
