// VARN files held in memory for the reader's tests, with faults on request.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "platform/source_file.h"
#include "support/recording_sink.h"
#include "varn/varn_state.h"

namespace varn_test {

/// Files by path; a path not in files does not open. Every open gets its own position.
class MemoryFiles : public SourceFiles {
  public:
    std::map<std::string, std::string> files;
    bool fail_seek = false;
    /// Opening throws std::bad_alloc, as an allocation that fails would.
    bool bad_alloc_on_open = false;
    /// Bytes handed out by read, over all files.
    std::size_t bytes_read = 0;

    std::unique_ptr<SourceFile> open(const std::string& path, std::error_code& error) override {
        if (bad_alloc_on_open)
            throw std::bad_alloc();
        const auto it = files.find(path);
        if (it == files.end()) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
            return nullptr;
        }
        return std::make_unique<Open>(*this, it->second);
    }

    /// The number of files open now.
    std::size_t open_count() const { return open_; }

  private:
    class Open : public SourceFile {
      public:
        Open(MemoryFiles& owner, const std::string& bytes) : owner_(owner), bytes_(bytes) {
            ++owner_.open_;
        }
        ~Open() override { --owner_.open_; }
        std::uint64_t size() const override { return bytes_.size(); }
        std::size_t read(std::uint8_t* dest, std::size_t count) override {
            const std::size_t at = std::min<std::size_t>(position_, bytes_.size());
            const std::size_t n = std::min(count, bytes_.size() - at);
            if (n > 0)
                std::memcpy(dest, bytes_.data() + at, n);
            position_ = at + n;
            owner_.bytes_read += n;
            return n;
        }
        bool seek(std::uint64_t offset) override {
            if (owner_.fail_seek)
                return false;
            position_ = offset;
            return true;
        }

      private:
        MemoryFiles& owner_;
        const std::string& bytes_;
        std::uint64_t position_ = 0;
    };
    std::size_t open_ = 0;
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
