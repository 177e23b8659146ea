// Output path and the write-to-temporary-then-rename output file.
#include "writer/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Closes descriptors of replaced outputs on a thread of its own, so that the file system frees
// their blocks while the converter goes on. It lives as long as the process: its thread may still
// wait for work when the program ends, and the system closes whatever is left.
class Releaser {
public:
    static Releaser& instance() {
        static Releaser* releaser = new Releaser;
        return *releaser;
    }

    // Closes fd later; at once when too many wait already (each holds a descriptor).
    void close_later(int fd) {
        {
            const std::lock_guard lock(mutex_);
            if (waiting_.size() < kMaxWaiting) {
                waiting_.push_back(fd);
                wake_.notify_all();
                return;
            }
        }
        ::close(fd);
    }

    // Returns once every descriptor handed over so far is closed.
    void wait_until_idle() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return waiting_.empty() && !closing_; });
    }

private:
    static constexpr std::size_t kMaxWaiting = 64;

    Releaser() { std::thread([this] { run(); }).detach(); }

    [[noreturn]] void run() {
        for (;;) {
            int fd = -1;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !waiting_.empty(); });
                fd = waiting_.front();
                waiting_.pop_front();
                closing_ = true;
            }
            ::close(fd);
            const std::lock_guard lock(mutex_);
            closing_ = false;
            wake_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;  // work handed over, or a close done
    std::deque<int> waiting_;
    bool closing_ = false;
};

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
    int hold(const std::string& path) override {
        // Only a large plain file is worth keeping: one look at the name decides for the rest
        // (a link is looked at itself, not followed; a rename replaces the link).
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_size < kHoldFrom) {
            return -1;
        }
        // A path-only descriptor: it keeps the file without opening it for reading, which for
        // anything but a plain file could have effects of its own.
        return ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    }
    void release(int handle) override {
        if (handle < 0) return;
        try {
            Releaser::instance().close_later(handle);
        } catch (const std::system_error&) {
            ::close(handle);  // no thread to be had: freed here
        }
    }

private:
    static constexpr off_t kHoldFrom = off_t{4} << 20;

    const bool can_name_unnamed_;
};

class FdSink : public ByteSink {
public:
    FdSink(FileOps& ops, int fd) : ops_(ops), fd_(fd) {}
    bool write(const char* data, std::size_t size) override { return ops_.write(fd_, data, size); }

private:
    FileOps& ops_;
    int fd_;
};

// 64 unpredictable bits from the kernel. Should that ever fail, the clock still makes a tag that
// differs from one attempt to the next; creating with O_EXCL keeps any name collision harmless.
std::uint64_t random_tag() {
    std::uint64_t tag = 0;
    if (::getrandom(&tag, sizeof tag, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof tag)) {
        tag = static_cast<std::uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return tag;
}

// A name in the target's directory that no other writer uses: hidden, random, ".tmp".
std::string temporary_name(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    char tag[20];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(random_tag()));
    return target.substr(0, name_at) + "." + target.substr(name_at) + "." + tag + ".tmp";
}

}  // namespace

FileOps& system_file_ops() {
    static SystemFileOps ops;
    return ops;
}

void wait_for_released_outputs() {
    try {
        Releaser::instance().wait_until_idle();
    } catch (const std::system_error&) {
        // No thread could be had: every release was done in place.
    }
}

std::string_view output_suffix(bool scenario_file, bool map_only) {
    if (!scenario_file) return "_YORL";
    return map_only ? "_YORL_SCN_M" : "_YORL_SCN";
}

std::string output_path(std::string_view source_path, std::string_view suffix) {
    const std::size_t slash = source_path.rfind('/');
    const std::size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t name_length = source_path.size() - name_at;
    const std::size_t keep = source_path.size() - std::min<std::size_t>(4, name_length);
    std::string path(source_path.substr(0, keep));
    path += suffix;
    return path;
}

namespace {

// Writes the document to fd; false when any write failed.
bool write_document(FileOps& ops, int fd, const std::function<void(TextOut&)>& write) {
    FdSink sink(ops, fd);
    TextOut out(sink);
    write(out);
    return out.flush();
}

// Calls make with fresh temporary names beside target, up to 16, for as long as it fails because
// the name is taken; temp keeps the last name tried. True once make succeeds.
bool try_temporary_names(const std::string& target, std::string& temp,
                         const std::function<bool(const std::string&)>& make) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = temporary_name(target);
        errno = 0;
        if (make(temp)) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// Gives the written unnamed file fd the name target. A fresh target appears whole in one step;
// an earlier output is replaced by a rename from a temporary name, so it stays intact until then.
// Closes fd in every case.
bool name_unnamed_file(const std::string& target, int fd, FileOps& ops) {
    errno = 0;
    if (ops.link(fd, target)) {
        if (ops.close(fd)) return true;
        ops.remove(target);  // the name did not exist before this call made it
        return false;
    }
    std::string temp;
    const bool linked =
        errno == EEXIST && try_temporary_names(target, temp, [&](const std::string& name) {
            return ops.link(fd, name);
        });
    bool ok = ops.close(fd) && linked;
    ok = ok && ops.rename(temp, target);
    if (!ok && linked) ops.remove(temp);
    return ok;
}

// The way without unnamed files: a new hidden temporary file, renamed onto target once written
// and closed.
bool write_through_temporary(const std::string& target, const std::function<void(TextOut&)>& write,
                             FileOps& ops) {
    std::string temp;
    int fd = -1;
    if (!try_temporary_names(target, temp, [&](const std::string& name) {
            fd = ops.create(name);
            return fd >= 0;
        })) {
        return false;
    }

    bool ok = write_document(ops, fd, write);
    ok = ops.close(fd) && ok;
    ok = ok && ops.rename(temp, target);
    if (!ok) ops.remove(temp);
    return ok;
}

}  // namespace

namespace {

bool write_new_output(const std::string& target, const std::function<void(TextOut&)>& write,
                      FileOps& ops) {
    // Where the file system has unnamed files, the document is written into one: it has no
    // name until it is complete, so not even a crash can leave a partial or temporary file.
    const std::size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const int fd = ops.create_unnamed(directory);
    if (fd < 0) return write_through_temporary(target, write, ops);
    if (!write_document(ops, fd, write)) {
        ops.close(fd);  // the unnamed file goes with its last descriptor
        return false;
    }
    return name_unnamed_file(target, fd, ops);
}

}  // namespace

bool write_output_file(const std::string& target, const std::function<void(TextOut&)>& write,
                       FileOps& ops) {
    // An earlier output is kept by a descriptor while it is replaced, and let go afterwards.
    const int earlier = ops.hold(target);
    const bool ok = write_new_output(target, write, ops);
    ops.release(earlier);
    return ok;
}
