// The file calls that write an output: new files, named or unnamed, and replacing a target.
#pragma once

#include <cstddef>
#include <string>

/// The file calls the output layer makes. Tests replace them to make any one of them fail.
class FileOps {
  public:
    virtual ~FileOps() = default;
    /// Creates and opens a new file that did not exist; returns a descriptor or -1 (errno EEXIST
    /// when the name is taken). The file counts as in use until the descriptor is closed.
    virtual int create(const std::string& path) = 0;
    /// Writes all bytes; false when they could not all be written.
    virtual bool write(int fd, const char* data, std::size_t size) = 0;
    /// Flushes the file's bytes to the disk.
    virtual bool sync(int fd) = 0;
    virtual bool close(int fd) = 0;
    /// Creates an open file without a name in directory, gone when closed unless linked; -1 when
    /// the file system (or this set of calls) has no such files.
    virtual int create_unnamed(const std::string& /*directory*/) { return -1; }
    /// Gives an unnamed file a name; false (errno EEXIST) when the name is taken.
    virtual bool link(int /*fd*/, const std::string& /*path*/) { return false; }
    /// Replaces target with source in one step.
    virtual bool rename(const std::string& source, const std::string& target) = 0;
    virtual void remove(const std::string& path) = 0;
    /// Flushes a directory's entries to the disk, so that a rename in it survives a power
    /// failure. Only a wish: the document is in place whether or not it succeeds.
    virtual void sync_directory(const std::string& /*directory*/) {}
    /// Removes the file at path when it is a temporary file that no writer uses any more (one
    /// left by a conversion that was killed): not open for writing, and unchanged for a while.
    virtual void remove_if_abandoned(const std::string& /*path*/) {}
};

/// The operating system's file calls. They hold nothing: a caller makes one where it wants the
/// real calls, and one serves any number of threads.
class SystemFileOps : public FileOps {
  public:
    int create(const std::string& path) override;
    bool write(int fd, const char* data, std::size_t size) override;
    bool sync(int fd) override;
    bool close(int fd) override;
    int create_unnamed(const std::string& directory) override;
    bool link(int fd, const std::string& path) override;
    bool rename(const std::string& source, const std::string& target) override;
    void remove(const std::string& path) override;
    void sync_directory(const std::string& directory) override;
    void remove_if_abandoned(const std::string& path) override;
};
