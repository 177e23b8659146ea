// Whether the program's output goes to a terminal.
#include "platform/terminal.h"

#include <unistd.h>

bool stderr_is_terminal() {
    return ::isatty(STDERR_FILENO) != 0;
}
