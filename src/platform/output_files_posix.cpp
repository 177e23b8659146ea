// The output file calls on the operating system.
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/output_files.h"

namespace {

class SystemFileOps : public FileOps {
public:
    // An unnamed file can only be named later through its /proc/self/fd entry (naming it from
    // the descriptor alone takes a privilege); without /proc the named way is used.
    SystemFileOps() : can_name_unnamed_(::access("/proc/self/fd", X_OK) == 0) {}

    int create(const std::string& path) override {
        int fd;
        do {
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        return fd;
    }
    bool write(int fd, const char* data, std::size_t size) override {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    bool close(int fd) override { return ::close(fd) == 0; }
    int create_unnamed(const std::string& directory) override {
        if (!can_name_unnamed_) return -1;
        int fd;
        do {
            fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        return fd;
    }
    bool link(int fd, const std::string& path) override {
        char self[40];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        return ::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    bool rename(const std::string& source, const std::string& target) override {
        return std::rename(source.c_str(), target.c_str()) == 0;
    }
    void remove(const std::string& path) override { ::unlink(path.c_str()); }

private:
    const bool can_name_unnamed_;
};

}  // namespace

FileOps& system_file_ops() {
    static SystemFileOps ops;
    return ops;
}

std::uint64_t random_tag() {
    // Should the kernel fail to give random bits, the clock still makes a tag that differs from
    // one attempt to the next; creating with O_EXCL keeps any collision of names harmless.
    std::uint64_t tag = 0;
    if (::getrandom(&tag, sizeof tag, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof tag)) {
        tag = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return tag;
}
