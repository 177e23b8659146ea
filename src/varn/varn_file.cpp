// The VARN file layer on the operating system's file calls.
#include "varn/varn_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

class SystemVarnFileOps : public VarnFileOps {
public:
    int open(const std::string& path) override {
        int fd;
        do {
            // Non-blocking, so that a pipe or a device with the name of a source fails the check
            // below instead of waiting forever for a writer; reads of a regular file ignore it.
            fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return -1;
        // Only a regular file has a length to check the file's sizes against; a directory or
        // a device is not a VARN file that could be found.
        struct stat info;
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    std::size_t read(int handle, std::uint8_t* dest, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::read(handle, dest + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    std::int64_t seek(int handle, std::uint64_t offset) override {
        if (offset > static_cast<std::uint64_t>(INT64_MAX)) return -1;
        return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET);
    }

    std::int64_t size(int handle) override {
        struct stat info;
        if (::fstat(handle, &info) != 0) return -1;
        return info.st_size;
    }

    void close(int handle) override { ::close(handle); }
};

}  // namespace

VarnFileOps& system_varn_file_ops() {
    static SystemVarnFileOps ops;
    return ops;
}
