// The file layer under the VARN container: open, read, seek, size and close of a file read
// from its start. The real layer uses the operating system; tests put files in memory or make
// any call fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class VarnFileOps {
public:
    virtual ~VarnFileOps() = default;
    /// Opens a regular file for reading: a handle, or -1.
    virtual int open(const std::string& path) = 0;
    /// Reads up to count bytes at the file position and returns the number actually read; fewer
    /// than count only at the end of the file or on a read error.
    virtual std::size_t read(int handle, std::uint8_t* dest, std::size_t count) = 0;
    /// Moves to offset bytes from the start of the file: the new position, or -1. A position
    /// past the end is allowed; reads there deliver nothing.
    virtual std::int64_t seek(int handle, std::uint64_t offset) = 0;
    /// The length of the file in bytes, or -1.
    virtual std::int64_t size(int handle) = 0;
    virtual void close(int handle) = 0;
};

/// The operating system's file calls. Stateless, so one instance serves every thread.
VarnFileOps& system_varn_file_ops();
