// Output path and the write-to-temporary-then-rename output file.
#include "writer/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <system_error>

#include "platform/file_names.h"

namespace {

class FdSink : public ByteSink {
  public:
    FdSink(FileOps& ops, int fd) : ops_(ops), fd_(fd) {}
    bool write(const char* data, std::size_t size) override { return ops_.write(fd_, data, size); }

  private:
    FileOps& ops_;
    int fd_;
};

// The target's directory with its trailing separator, or "" for a bare name.
std::string_view directory_of(std::string_view target) {
    return target.substr(0, file_name_at(target));
}

}  // namespace

std::size_t file_name_at(std::string_view path) {
    const std::size_t separator = path.find_last_of(kFolderSeparators);
    return separator == std::string_view::npos ? 0 : separator + 1;
}

std::string temporary_name(std::string_view target, int slot) {
    const std::string_view directory = directory_of(target);
    // FNV-1a of the target's file name: the same output always has the same names to look at.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : target.substr(directory.size())) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    char name[48];
    std::snprintf(name, sizeof name, ".%016llx-%02d.tmp", static_cast<unsigned long long>(hash),
                  slot);
    std::string path(directory);
    path.append(name);
    return path;
}

std::string output_path(std::string_view source_path, std::string_view suffix,
                        std::string_view folder) {
    const std::size_t name_at = directory_of(source_path).size();
    const std::size_t name_length = source_path.size() - name_at;
    const std::size_t keep = source_path.size() - std::min<std::size_t>(4, name_length);
    std::string path;
    if (folder.empty()) {
        path = source_path.substr(0, keep);
    } else {
        path = folder;
        if (kFolderSeparators.find(path.back()) == std::string_view::npos)
            path += kJoinSeparator;
        path += source_path.substr(name_at, keep - name_at);
    }
    path += suffix;
    return path;
}

namespace {

// Writes the document to fd and flushes it to the disk, so that once it takes the target's name a
// power failure cannot leave an empty or partial file there; false when any of it failed. A
// document whose writing runs out of memory fails like one the disk refuses (out_of_memory is set),
// so that its caller still closes and removes what it made.
bool write_document(FileOps& ops, int fd, const std::function<void(TextOut&)>& write,
                    bool& out_of_memory) {
    FdSink sink(ops, fd);
    TextOut out(sink);
    try {
        write(out);
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
        return false;
    }
    return out.flush() && ops.sync(fd);
}

// Calls make with the temporary names of target in turn for as long as it fails because the name
// is taken. temp keeps the last name tried. True once make succeeds; when every name is taken,
// false with errno EBUSY (a name in use is no "file exists" of the caller's).
bool try_temporary_names(const std::string& target, std::string& temp,
                         const std::function<bool(const std::string&)>& make) {
    for (int slot = 0; slot < kTemporaryNames; ++slot) {
        temp = temporary_name(target, slot);
        errno = 0;
        if (make(temp))
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EBUSY;
    return false;
}

// Removes the temporary files of target that killed conversions left: those at the first
// kTemporarySlots names, and at the further names in use at once beyond them (a writer takes the
// first free name, so those follow one another).
void remove_abandoned_temporaries(const std::string& target, FileOps& ops) {
    for (int slot = 0; slot < kTemporaryNames; ++slot) {
        const std::string temp = temporary_name(target, slot);
        if (!ops.remove_if_abandoned(temp) && slot >= kTemporarySlots)
            break;
    }
}

// Gives the written unnamed file fd the name target. A fresh target appears whole in one step;
// an earlier output is replaced by a rename from a temporary name, so it stays intact until then.
// Closes fd in every case.
bool name_unnamed_file(const std::string& target, int fd, FileOps& ops) {
    errno = 0;
    if (ops.link(fd, target)) {
        if (ops.close(fd))
            return true;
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
    if (!ok && linked)
        ops.remove(temp);
    return ok;
}

// The way without unnamed files: a new hidden temporary file, renamed onto target once written
// and closed.
bool write_through_temporary(const std::string& target, const std::function<void(TextOut&)>& write,
                             FileOps& ops, bool& out_of_memory) {
    std::string temp;
    int fd = -1;
    if (!try_temporary_names(target, temp, [&](const std::string& name) {
            fd = ops.create(name);
            return fd >= 0;
        })) {
        return false;
    }

    bool ok = write_document(ops, fd, write, out_of_memory);
    if (ok)
        ops.take_attributes(fd, target);
    ok = ops.close(fd) && ok;
    ok = ok && ops.rename(temp, target);
    if (!ok)
        ops.remove(temp);
    return ok;
}

// Passes every call on to ops and keeps the error of the call that made the write give up: the
// first failure other than a name that is taken (which the writer answers by trying another
// name), or else the last such one.
class ErrorKeepingOps : public FileOps {
  public:
    explicit ErrorKeepingOps(FileOps& ops) : ops_(ops) {}
    std::error_code error() const {
        if (!cause_ && name_taken_)
            return std::make_error_code(std::errc::device_or_resource_busy);  // every name taken
        return cause_;
    }

    int create(const std::string& path) override {
        const int fd = ops_.create(path);
        note(fd >= 0);
        return fd;
    }
    bool write(int fd, const char* data, std::size_t size) override {
        return note(ops_.write(fd, data, size));
    }
    bool sync(int fd) override { return note(ops_.sync(fd)); }
    bool close(int fd) override { return note(ops_.close(fd)); }
    int create_unnamed(const std::string& directory) override {
        return ops_.create_unnamed(directory);  // a refusal only means no unnamed files here
    }
    bool link(int fd, const std::string& path) override { return note(ops_.link(fd, path)); }
    bool rename(const std::string& source, const std::string& target) override {
        return note(ops_.rename(source, target));
    }
    void remove(const std::string& path) override { ops_.remove(path); }
    void sync_directory(const std::string& directory) override { ops_.sync_directory(directory); }
    bool remove_if_abandoned(const std::string& path) override {
        return ops_.remove_if_abandoned(path);
    }
    void take_attributes(int fd, const std::string& target) override {
        ops_.take_attributes(fd, target);
    }

  private:
    // Records the errno of a failed call, leaving errno as the call left it (the writer looks at
    // it).
    bool note(bool ok) {
        if (ok)
            return true;
        const int code = errno;
        if (code == EEXIST) {
            name_taken_ = true;
        } else if (!cause_ && code != 0) {
            cause_.assign(code, std::generic_category());
        }
        return false;
    }

    FileOps& ops_;
    std::error_code cause_;
    bool name_taken_ = false;
};

}  // namespace

bool write_output_file(const std::string& target, const std::function<void(TextOut&)>& write,
                       FileOps& file_ops, std::error_code* error) {
    ErrorKeepingOps ops(file_ops);
    // Where the file system has unnamed files, the document is written into one: it has no
    // name until it is complete, so not even a crash can leave a partial or temporary file.
    const std::string_view folder = directory_of(target);
    const std::string directory = folder.empty() ? std::string(".") : std::string(folder);
    remove_abandoned_temporaries(target, ops);
    bool ok;
    bool out_of_memory = false;
    const int fd = ops.create_unnamed(directory);
    if (fd < 0) {
        ok = write_through_temporary(target, write, ops, out_of_memory);
    } else if (!write_document(ops, fd, write, out_of_memory)) {
        ops.close(fd);  // the unnamed file goes with its last descriptor
        ok = false;
    } else {
        ops.take_attributes(fd, target);
        ok = name_unnamed_file(target, fd, ops);
    }
    // The new name is made lasting too.
    if (ok)
        ops.sync_directory(directory);
    if (!ok && error != nullptr)
        *error = out_of_memory ? std::make_error_code(std::errc::not_enough_memory) : ops.error();
    return ok;
}

bool write_output_file(const std::string& target, const std::function<void(TextOut&)>& write) {
    SystemFileOps ops;
    return write_output_file(target, write, ops);
}
