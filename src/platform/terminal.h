// Whether the program's output goes to a terminal.
#pragma once

/// True when standard error is a terminal (so a progress bar drawn there is seen, not stored).
bool stderr_is_terminal();
