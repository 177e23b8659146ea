// VARN files held in memory for the reader's tests, with faults on request.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "support/recording_sink.h"
#include "varn/varn_file.h"
#include "varn/varn_state.h"

namespace varn_test {

/// Files by path. Every open gets its own position; a path not in files does not open.
class MemoryFiles : public VarnFileOps {
public:
    std::map<std::string, std::string> files;
    bool fail_seek = false;
    bool fail_size = false;
    /// Bytes handed out by read, over all files.
    std::size_t bytes_read = 0;

    int open(const std::string& path) override {
        if (files.count(path) == 0) return -1;
        const int handle = next_handle_++;
        open_[handle] = {path, 0};
        return handle;
    }
    std::size_t read(int handle, std::uint8_t* dest, std::size_t count) override {
        Open& f = open_.at(handle);
        const std::string& bytes = files.at(f.path);
        const std::size_t at = std::min<std::size_t>(f.position, bytes.size());
        const std::size_t n = std::min(count, bytes.size() - at);
        if (n > 0) std::memcpy(dest, bytes.data() + at, n);
        f.position = at + n;
        bytes_read += n;
        return n;
    }
    std::int64_t seek(int handle, std::uint64_t offset) override {
        if (fail_seek) return -1;
        open_.at(handle).position = offset;
        return static_cast<std::int64_t>(offset);
    }
    std::int64_t size(int handle) override {
        if (fail_size) return -1;
        return static_cast<std::int64_t>(files.at(open_.at(handle).path).size());
    }
    void close(int handle) override { open_.erase(handle); }

    /// The number of files open now.
    std::size_t open_count() const { return open_.size(); }

private:
    struct Open {
        std::string path;
        std::uint64_t position;
    };
    std::map<int, Open> open_;
    int next_handle_ = 3;
};

/// A sink, a file store and a loaded-state object on them, with the build's mask.
struct Reader {
    test_support::RecordingSink sink;
    MemoryFiles files;
    VarnState state{sink, YORL_VARN_SCRAMBLE_MASK, files};

    /// Stores bytes as path and returns the path.
    std::string put(const std::string& path, std::string bytes) {
        files.files[path] = std::move(bytes);
        return path;
    }
};

}  // namespace varn_test
