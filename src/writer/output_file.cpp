// Output path and the write-to-temporary-then-rename output file.
#include "writer/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdint>

namespace {

class SystemFileOps : public FileOps {
public:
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
    bool rename(const std::string& source, const std::string& target) override {
        return std::rename(source.c_str(), target.c_str()) == 0;
    }
    void remove(const std::string& path) override { ::unlink(path.c_str()); }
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

std::string output_path(std::string_view source_path, std::string_view suffix) {
    const std::size_t slash = source_path.rfind('/');
    const std::size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t name_length = source_path.size() - name_at;
    const std::size_t keep = source_path.size() - std::min<std::size_t>(4, name_length);
    std::string path(source_path.substr(0, keep));
    path += suffix;
    return path;
}

bool write_output_file(const std::string& target, const std::function<void(TextOut&)>& write,
                       FileOps& ops) {
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = temporary_name(target);
        errno = 0;
        fd = ops.create(temp);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return false;

    bool ok;
    {
        FdSink sink(ops, fd);
        TextOut out(sink);
        write(out);
        ok = out.flush();
    }
    ok = ops.close(fd) && ok;
    ok = ok && ops.rename(temp, target);
    if (!ok) ops.remove(temp);
    return ok;
}
