// Closing a file that was opened with the operating system's own calls.
#pragma once

/// Closes an open file descriptor; nothing is reported, as for a file that was only read.
void close_file_descriptor(int fd);
