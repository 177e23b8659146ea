// The standard streams on POSIX systems, which pass bytes as they are.
#include <unistd.h>

#include "platform/terminal.h"

void use_binary_standard_streams() {}

bool stderr_is_terminal() {
    return ::isatty(STDERR_FILENO) != 0;
}
