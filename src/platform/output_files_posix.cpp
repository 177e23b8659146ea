// The output file calls on the operating system.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/output_files.h"

namespace {

// A temporary file unchanged for this long, and open for writing nowhere, was left behind.
constexpr std::time_t kAbandonedAfterSeconds = 10;

// Marks an open file as in use by this writer until it is closed: a lock that other writers'
// clean-up asks for, and that the system lets go of with the last descriptor, even when the
// process is killed.
int in_use(int fd) {
    if (fd >= 0)
        ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

}  // namespace

int SystemFileOps::create(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return in_use(fd);
}
bool SystemFileOps::write(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
bool SystemFileOps::sync(int fd) {
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}
bool SystemFileOps::close(int fd) {
    return ::close(fd) == 0;
}
int SystemFileOps::create_unnamed(const std::string& directory) {
    // An unnamed file can only be named later through its /proc/self/fd entry (naming it from
    // the descriptor alone takes a privilege); without /proc the named way is used.
    if (temporaries_ == Temporaries::named || ::access("/proc/self/fd", X_OK) != 0)
        return -1;
    int fd;
    do {
        fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return in_use(fd);
}
bool SystemFileOps::link(int fd, const std::string& path) {
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}
bool SystemFileOps::rename(const std::string& source, const std::string& target) {
    return std::rename(source.c_str(), target.c_str()) == 0;
}
void SystemFileOps::remove(const std::string& path) {
    ::unlink(path.c_str());
}
void SystemFileOps::sync_directory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
bool SystemFileOps::remove_if_abandoned(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        struct stat named {};
        return ::lstat(path.c_str(), &named) == 0;  // a file this call may not open is still there
    }
    struct stat held {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        std::time(nullptr) - held.st_mtime >= kAbandonedAfterSeconds &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        holding_abandoned_file(path);
        // Between the open and the lock another clean-up may have removed this file and a new
        // writer taken the name for its own. So the name goes only while it still names the file
        // held (same device and inode, still linked). While the lock is held nobody else removes
        // it: its writer is gone and every other clean-up waits for the lock.
        struct stat named {};
        if (::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            ::unlink(path.c_str());
        }
    }
    ::close(fd);
    return true;
}
void SystemFileOps::take_attributes(int fd, const std::string& target) {
    struct stat earlier {};
    // Only a regular file's: a link is replaced by the document, not followed.
    if (::lstat(target.c_str(), &earlier) != 0 || !S_ISREG(earlier.st_mode))
        return;
    // The owner first (a change of owner may clear mode bits), the whole owner where the process
    // may give it, else the group alone; then the permission bits, without set-id bits.
    if (::fchown(fd, earlier.st_uid, earlier.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), earlier.st_gid) != 0) {
        // Neither: the document keeps this process's owner and group.
    }
    ::fchmod(fd, earlier.st_mode & 0777);
}
