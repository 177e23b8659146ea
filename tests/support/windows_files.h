// Windows file states for tests: a file another program holds open, a read-only file, and the
// time of a file being written. Declared without windows.h, whose macros would rename names of
// the tests (TextOut is a drawing call there).
#pragma once
#ifdef _WIN32

#include <string>

namespace test_support {

/// Holds path open as another program that reads it might (a viewer, a virus scanner): others
/// may read it, but not write, rename, replace or delete it, until release() or the end.
class HeldOpen {
  public:
    explicit HeldOpen(const std::string& path);
    ~HeldOpen() { release(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    bool is_open() const;
    void release();

  private:
    void* handle_;
};

/// Sets or clears the read-only attribute of path; false when that failed.
bool set_read_only(const std::string& path, bool read_only);

/// Whether anybody has path open (an open that shares nothing is refused).
bool held_open(const std::string& path);

/// Sets the modification time of the file open as descriptor fd an hour back. Nobody else can
/// open a file being written, not even to change its time, so it is done through the descriptor.
bool age_open_file(int fd);

}  // namespace test_support

#endif
