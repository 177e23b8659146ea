// The standard streams on POSIX systems, which pass bytes as they are.
#include <unistd.h>

#include "platform/terminal.h"

void use_binary_standard_streams() {}

bool stderr_is_terminal() {
    return ::isatty(STDERR_FILENO) != 0;
}

bool is_terminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

void write_text(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

bool console_is_own() {
    return false;
}

void wait_for_key(std::string_view prompt) {
    write_text(stdout, prompt);
    std::fflush(stdout);
    std::getchar();
}
