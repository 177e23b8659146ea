// Closing a file that was opened with the operating system's own calls.
#include "platform/file_descriptor.h"

#include <unistd.h>

void close_file_descriptor(int fd) {
    ::close(fd);
}
