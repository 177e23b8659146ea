// Output file calls for tests: the real ones, except that the call with a chosen number fails.
#pragma once

#include <cerrno>
#include <string>

#include "writer/output_file.h"

namespace test_support {

/// The real file calls, every one of them: a base for test file calls that change a few.
using SystemFileOps = ::SystemFileOps;

/// The real calls' choice of temporary files for a test of either output path: unnamed files
/// where the file system has them, or always hidden named files.
inline SystemFileOps::Temporaries temporaries(bool unnamed) {
    return unnamed ? SystemFileOps::Temporaries::unnamed_where_possible
                   : SystemFileOps::Temporaries::named;
}

/// Counts every call from 0; the call numbered fail_at fails (-1: none fails), the others go to
/// the real file calls. remove is never made to fail: it is the clean-up after a failure (nor are
/// the directory flush and the removal of abandoned files, which are only wishes). Nor is
/// create_unnamed: its refusal means a file system without unnamed files, which unnamed = false
/// stands for (the real calls then write through hidden named files).
class FailingFileOps : public SystemFileOps {
  public:
    explicit FailingFileOps(int fail_at = -1, bool unnamed = true)
        : SystemFileOps(temporaries(unnamed)), fail_at_(fail_at) {}
    int calls = 0;

    int create(const std::string& path) override {
        if (next_fails())
            return -1;
        return SystemFileOps::create(path);
    }
    bool write(int fd, const char* data, std::size_t size) override {
        if (next_fails())
            return false;
        return SystemFileOps::write(fd, data, size);
    }
    bool sync(int fd) override {
        if (next_fails())
            return false;
        return SystemFileOps::sync(fd);
    }
    bool close(int fd) override {
        const bool closed = SystemFileOps::close(fd);
        return !next_fails() && closed;
    }
    bool link(int fd, const std::string& path) override {
        if (next_fails())
            return false;
        return SystemFileOps::link(fd, path);
    }
    bool rename(const std::string& source, const std::string& target) override {
        if (next_fails())
            return false;
        return SystemFileOps::rename(source, target);
    }

  private:
    // A failing call sets an errno that asks for no retry under another name.
    bool next_fails() {
        if (calls++ != fail_at_)
            return false;
        errno = EIO;
        return true;
    }
    int fail_at_;
};

}  // namespace test_support
