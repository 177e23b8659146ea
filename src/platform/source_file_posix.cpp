// Source files on the operating system's file calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/source_file.h"

namespace {

// Owns the open descriptor from construction to destruction; a copy would close the same
// descriptor twice, so copying is deleted.
class PosixSourceFile : public SourceFile {
  public:
    PosixSourceFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~PosixSourceFile() override { ::close(fd_); }
    PosixSourceFile(const PosixSourceFile&) = delete;
    PosixSourceFile& operator=(const PosixSourceFile&) = delete;

    std::uint64_t size() const override { return size_; }

    std::size_t read(std::uint8_t* dest, std::size_t count) override {
        std::size_t done = 0;
        // A single call may deliver less than asked, so the rest is asked for again: with count
        // 100, calls giving 60 and then 0 return 60.
        while (done < count) {
            const ssize_t n = ::read(fd_, dest + done, count - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;  // an error, or the file became shorter while it was read
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    bool seek(std::uint64_t offset) override {
        // A larger offset does not fit the signed off_t and could reach lseek as a negative
        // position.
        if (offset > static_cast<std::uint64_t>(LLONG_MAX))
            return false;
        return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
    }

  private:
    int fd_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<SourceFile> open_source_file(const std::string& path, std::error_code& error) {
    error.clear();
    int fd;
    do {
        // Reads of a regular file ignore O_NONBLOCK; a FIFO opens at once instead of waiting.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error.assign(errno, std::generic_category());
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // errno is saved before close, which may overwrite it.
        error.assign(errno, std::generic_category());
        ::close(fd);
        return nullptr;
    }
    // The size is checked for a negative value here because the cast to unsigned below would turn
    // one into a huge length.
    if (!S_ISREG(info.st_mode) || info.st_size < 0) {
        error = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory
                                                           : std::errc::invalid_argument);
        ::close(fd);
        return nullptr;
    }
    // Until the object exists nothing else owns the descriptor, so a failed allocation must close
    // it here; afterwards the destructor does.
    try {
        return std::make_unique<PosixSourceFile>(fd, static_cast<std::uint64_t>(info.st_size));
    } catch (...) {
        ::close(fd);
        throw;
    }
}
