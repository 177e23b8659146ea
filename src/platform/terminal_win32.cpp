// The standard streams and the UTF-16 arguments of a Windows console program.
#include <fcntl.h>
#include <io.h>

#include <climits>
#include <cstdio>

#include "platform/terminal.h"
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
    for (int i = 0; i < argc; ++i) {
        const std::wstring wide(argv[i]);
        std::string text;
        if (!wide.empty() && wide.size() <= static_cast<std::size_t>(INT_MAX)) {
            const int length = static_cast<int>(wide.size());
            // A lone surrogate, which names no file that could be opened, becomes U+FFFD.
            const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0,
                                                   nullptr, nullptr);
            text.resize(static_cast<std::size_t>(size > 0 ? size : 0));
            ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), size, nullptr,
                                  nullptr);
        }
        arguments.push_back(std::move(text));
    }
    return arguments;
}
