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
    /// Only the file looked at goes: when the name passed to another file meanwhile, that file
    /// stays. False when no file had that name.
    virtual bool remove_if_abandoned(const std::string& /*path*/) { return false; }
    /// Gives the new document open at fd the permissions (and, where the process may set it, the
    /// owner) of the file target that it is to replace, if there is one. Only a wish: a document
    /// that keeps the new file's own permissions is still written.
    virtual void take_attributes(int /*fd*/, const std::string& /*target*/) {}
};

/// The operating system's file calls. They hold nothing but the caller's choice of temporary
/// files: a caller makes one where it wants the real calls, and one serves any number of threads.
class SystemFileOps : public FileOps {
  public:
    /// Which kind of new file a document is written into before it takes the target's name.
    enum class Temporaries {
        /// An unnamed file where the file system has them, else a hidden named one.
        unnamed_where_possible,
        /// Always a hidden named file, as on a file system without unnamed files.
        named,
    };
    explicit SystemFileOps(Temporaries temporaries = Temporaries::unnamed_where_possible)
        : temporaries_(temporaries) {}

    int create(const std::string& path) override;
    bool write(int fd, const char* data, std::size_t size) override;
    bool sync(int fd) override;
    bool close(int fd) override;
    int create_unnamed(const std::string& directory) override;
    bool link(int fd, const std::string& path) override;
    bool rename(const std::string& source, const std::string& target) override;
    void remove(const std::string& path) override;
    void sync_directory(const std::string& directory) override;
    bool remove_if_abandoned(const std::string& path) override;
    void take_attributes(int fd, const std::string& target) override;

  protected:
    /// Called by remove_if_abandoned while it holds the abandoned file at path, just before it
    /// checks that path still names that file and removes it: tests make other writers act at
    /// that moment.
    virtual void holding_abandoned_file(const std::string& /*path*/) {}

  private:
    Temporaries temporaries_;
};
