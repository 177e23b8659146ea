// Output path and the write-to-temporary-then-rename output file.
#include "writer/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {

class FdSink : public ByteSink {
public:
    FdSink(FileOps& ops, int fd) : ops_(ops), fd_(fd) {}
    bool write(const char* data, std::size_t size) override { return ops_.write(fd_, data, size); }

private:
    FileOps& ops_;
    int fd_;
};

// A name in the target's directory that no other writer uses: hidden, random, ".tmp".
std::string temporary_name(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    char tag[20];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(random_tag()));
    return target.substr(0, name_at) + "." + target.substr(name_at) + "." + tag + ".tmp";
}

}  // namespace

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

bool write_output_file(const std::string& target, const std::function<void(TextOut&)>& write,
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
