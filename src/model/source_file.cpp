// Opening and reading a source file with the operating system's calls.
#include "model/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int open_source_file(const std::string& path, std::uint64_t& size) {
    int fd;
    do {
        // Reads of a regular file ignore O_NONBLOCK.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

std::size_t read_source_bytes(int fd, std::uint8_t* dest, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, dest + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // an error, or the file became shorter while it was read
        done += static_cast<std::size_t>(n);
    }
    return done;
}
