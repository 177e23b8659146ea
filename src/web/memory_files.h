// Output files kept in memory: the file calls of the output layer, served from a table of
// named byte strings, so that a front end without a fast file system (the web edition) hands
// each finished document over as it was written.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/output_files.h"

/// The bytes of a file in memory, in the pieces they were written in: a large document grows
/// without ever being copied to a larger buffer.
struct MemoryFile {
    std::vector<std::string> pieces;

    std::size_t size() const {
        std::size_t total = 0;
        for (const std::string& piece : pieces)
            total += piece.size();
        return total;
    }
    /// The bytes in one string.
    std::string joined() const {
        std::string bytes;
        bytes.reserve(size());
        for (const std::string& piece : pieces)
            bytes += piece;
        return bytes;
    }
};

/// The output layer's file calls on files that live in memory. A failed allocation fails the
/// write with ENOMEM, which the conversion reports as "out of memory"; the earlier file of the
/// same name stays as it was.
class MemoryFileOps : public FileOps {
  public:
    int create(const std::string& path) override;
    bool write(int fd, const char* data, std::size_t size) override;
    bool sync(int fd) override;
    bool close(int fd) override;
    int create_unnamed(const std::string& directory) override;
    bool link(int fd, const std::string& path) override;
    bool rename(const std::string& source, const std::string& target) override;
    void remove(const std::string& path) override;

    /// The bytes of the file named path, taken out of the table; none when there is none.
    std::optional<MemoryFile> take(const std::string& path);
    /// Whether a file of that name exists.
    bool exists(const std::string& path) const { return named_.contains(path); }
    /// How many files are named or open.
    std::size_t count() const { return named_.size() + open_.size(); }

  private:
    struct Open {
        MemoryFile bytes;
        std::optional<std::string> name;  // none for an unnamed file
    };
    std::map<std::string, MemoryFile> named_;
    std::map<int, Open> open_;
    int next_fd_ = 3;
};
