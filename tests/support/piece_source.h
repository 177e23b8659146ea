// A source file for tests: the bytes of a string, handed out a few at a time.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/source_file.h"

namespace test_support {

/// Hands out at most piece bytes per read; it can stop early, like a file that became shorter
/// while it was read (its size stays the length it had when it was opened).
class PieceSource : public SourceFile {
  public:
    PieceSource(std::string bytes, std::size_t piece, std::size_t ends_after = std::string::npos)
        : bytes_(std::move(bytes)), piece_(piece), ends_after_(ends_after) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool seek(std::uint64_t offset) override {
        at_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_.size()));
        return true;
    }
    std::size_t read(std::uint8_t* dest, std::size_t size) override {
        std::size_t done = 0;
        const std::size_t end = std::min(bytes_.size(), ends_after_);
        while (done < size && at_ < end) {
            const std::size_t n = std::min({piece_, size - done, end - at_});
            std::memcpy(dest + done, bytes_.data() + at_, n);
            at_ += n;
            done += n;
        }
        return done;
    }

  private:
    std::string bytes_;
    std::size_t piece_;
    std::size_t ends_after_;
    std::size_t at_ = 0;
};

}  // namespace test_support
