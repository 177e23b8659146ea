// The output layer's file calls on a table of files in memory.
#include "web/memory_files.h"

#include <cerrno>
#include <new>
#include <stdexcept>

// Serves file calls from two tables: one maps names to finished bytes, the other maps descriptors
// to files still being written. Writes gather in the descriptor's own buffer, and close moves them
// under the file's name, so until then a newly created or linked name holds an empty file. Rename
// and remove also update the names kept by open files, so that a later close stores its bytes in
// the right place or drops them. Failing calls set errno.
int MemoryFileOps::create(const std::string& path) {
    if (named_.contains(path)) {
        errno = EEXIST;
        return -1;
    }
    try {
        named_.emplace(path, MemoryFile());
        const int fd = next_fd_++;
        open_.emplace(fd, Open{MemoryFile(), path});
        return fd;
    } catch (const std::bad_alloc&) {
        // The check above returned for an existing name, so this can only undo the entry made
        // here.
        named_.erase(path);
        errno = ENOMEM;
        return -1;
    }
}

bool MemoryFileOps::write(int fd, const char* data, std::size_t size) {
    const auto file = open_.find(fd);
    if (file == open_.end()) {
        errno = EBADF;
        return false;
    }
    try {
        // Each non-empty write becomes one piece: writing 2 and then 3 bytes leaves two pieces and
        // a size of 5.
        if (size > 0)
            file->second.bytes.pieces.emplace_back(data, size);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    } catch (const std::length_error&) {
        errno = ENOMEM;
        return false;
    }
    return true;
}

bool MemoryFileOps::sync(int fd) {
    if (open_.contains(fd))
        return true;
    errno = EBADF;
    return false;
}

bool MemoryFileOps::close(int fd) {
    const auto file = open_.find(fd);
    if (file == open_.end()) {
        errno = EBADF;
        return false;
    }
    // A named file takes its bytes; an unnamed one that was never linked is gone.
    if (file->second.name) {
        const auto named = named_.find(*file->second.name);
        // The entry can be gone already, since take removes it without clearing the open file's
        // name; the bytes are then dropped.
        if (named != named_.end())
            named->second = std::move(file->second.bytes);
    }
    open_.erase(file);
    return true;
}

int MemoryFileOps::create_unnamed(const std::string& /*directory*/) {
    try {
        const int fd = next_fd_++;
        open_.emplace(fd, Open{});
        return fd;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;
    }
}

bool MemoryFileOps::link(int fd, const std::string& path) {
    const auto file = open_.find(fd);
    if (file == open_.end()) {
        errno = EBADF;
        return false;
    }
    if (named_.contains(path)) {
        errno = EEXIST;
        return false;
    }
    if (file->second.name) {  // already named: the output layer links only unnamed files
        errno = EINVAL;
        return false;
    }
    try {
        // Reserves the name with an empty file; the bytes written so far stay with the descriptor
        // until close.
        named_.emplace(path, MemoryFile());
        file->second.name = path;
    } catch (const std::bad_alloc&) {
        named_.erase(path);
        errno = ENOMEM;
        return false;
    }
    return true;
}

bool MemoryFileOps::rename(const std::string& source, const std::string& target) {
    const auto from = named_.find(source);
    if (from == named_.end()) {
        errno = ENOENT;
        return false;
    }
    // Without this return, the erase below would delete the file just renamed to itself.
    if (source == target)
        return true;
    named_.insert_or_assign(target, std::move(from->second));
    named_.erase(source);
    // An open file of the old name now writes into the new one.
    for (auto& [fd, file] : open_) {
        if (file.name == source)
            file.name = target;
    }
    return true;
}

void MemoryFileOps::remove(const std::string& path) {
    named_.erase(path);
    for (auto& [fd, file] : open_) {
        // The descriptor stays open and writable, and link can name it again.
        if (file.name == path)
            file.name.reset();
    }
}

std::optional<MemoryFile> MemoryFileOps::take(const std::string& path) {
    const auto file = named_.find(path);
    if (file == named_.end())
        return std::nullopt;
    MemoryFile bytes = std::move(file->second);
    named_.erase(file);
    return bytes;
}
