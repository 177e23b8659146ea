// Output file calls for tests: the real ones, except that the call with a chosen number fails.
#pragma once

#include <string>

#include "writer/output_file.h"

namespace test_support {

/// Counts every call from 0; the call numbered fail_at fails (-1: none fails), the others go to
/// the real file calls. remove is never made to fail: it is the clean-up after a failure.
class FailingFileOps : public FileOps {
public:
    explicit FailingFileOps(int fail_at = -1) : fail_at_(fail_at) {}
    int calls = 0;

    int create(const std::string& path) override {
        if (next_fails()) return -1;
        return system_file_ops().create(path);
    }
    bool write(int fd, const char* data, std::size_t size) override {
        if (next_fails()) return false;
        return system_file_ops().write(fd, data, size);
    }
    bool close(int fd) override {
        const bool closed = system_file_ops().close(fd);
        return !next_fails() && closed;
    }
    bool rename(const std::string& source, const std::string& target) override {
        if (next_fails()) return false;
        return system_file_ops().rename(source, target);
    }
    void remove(const std::string& path) override { system_file_ops().remove(path); }

private:
    bool next_fails() { return calls++ == fail_at_; }
    int fail_at_;
};

}  // namespace test_support
