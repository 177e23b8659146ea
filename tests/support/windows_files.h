// Windows file states for tests: a file another program holds open, a read-only file, and the
// time of a file being written. Declared without windows.h, whose macros would rename names of
// the tests (TextOut is a drawing call there).
#pragma once
#ifdef _WIN32

#include <optional>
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

/// A file another program opened sharing nothing: nobody else may even read it until release()
/// or the end.
class HeldExclusively {
  public:
    explicit HeldExclusively(const std::string& path);
    ~HeldExclusively() { release(); }
    HeldExclusively(const HeldExclusively&) = delete;
    HeldExclusively& operator=(const HeldExclusively&) = delete;

    bool is_open() const;
    void release();

  private:
    void* handle_;
};

/// Files below paths longer than MAX_PATH, made and read through the long-path form (\\?\),
/// which the C run time's calls do not reach. path is absolute, in UTF-8.
bool make_folder_long(const std::string& path);
bool write_file_long(const std::string& path, const std::string& bytes);
/// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> read_file_long(const std::string& path);
/// Removes path and everything below it; false when something stayed.
bool remove_tree_long(const std::string& path);

}  // namespace test_support

#endif
