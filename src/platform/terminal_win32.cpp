// The standard streams and the UTF-16 arguments of a Windows console program.
#include <conio.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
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

bool is_terminal(std::FILE* stream) {
    const HANDLE console = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    return console != nullptr && console != INVALID_HANDLE_VALUE &&
           ::GetConsoleMode(console, &mode) != 0;
}

std::vector<std::string> utf8_arguments(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    // A lone surrogate, which names no file that could be opened, becomes U+FFFD.
    for (int i = 0; i < argc; ++i)
        arguments.push_back(utf8_from_utf16(argv[i]));
    return arguments;
}

bool write_console(void* console, std::string_view text) {
    DWORD mode = 0;
    if (console == nullptr || console == INVALID_HANDLE_VALUE || !::GetConsoleMode(console, &mode))
        return false;
    const std::wstring wide = utf16_from_utf8(text);
    // A console takes a limited amount at once; a piece never ends between the two halves of a
    // surrogate pair.
    constexpr std::size_t kPiece = 8192;
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t count = std::min(kPiece, wide.size() - at);
        if (at + count < wide.size() && count > 1 && wide[at + count - 1] >= 0xD800 &&
            wide[at + count - 1] <= 0xDBFF) {
            --count;
        }
        DWORD written = 0;
        if (!::WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(count), &written,
                             nullptr) ||
            written == 0) {
            break;
        }
        at += written;
    }
    return true;
}

void write_text(std::FILE* stream, std::string_view text) {
    std::fflush(stream);  // what went before through the C library's buffer goes first
    if (!write_console(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream))), text))
        std::fwrite(text.data(), 1, text.size(), stream);
}

bool console_is_own() {
    // The processes attached to this console: only this one when Explorer made the console for
    // it; a Command Prompt or PowerShell window has its shell there too. (Wine gives a program
    // started from a Unix terminal a console of its own as well, so there the tool waits too.)
    DWORD processes[2];
    return ::GetConsoleProcessList(processes, 2) == 1;
}

void wait_for_key(std::string_view prompt) {
    write_text(stdout, prompt);
    static_cast<void>(::_getch());
}
