// The VARN file layer on the operating system's file calls.
#include "varn/varn_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "model/source_file.h"

namespace {

class SystemVarnFileOps : public VarnFileOps {
public:
    int open(const std::string& path) override {
        // Only a regular file has a length to check the file's sizes against; a directory or
        // a device is not a VARN file that could be found.
        std::uint64_t size = 0;
        return open_source_file(path, size);
    }

    std::size_t read(int handle, std::uint8_t* dest, std::size_t count) override {
        return read_source_bytes(handle, dest, count);
    }

    std::int64_t seek(int handle, std::uint64_t offset) override {
        if (offset > static_cast<std::uint64_t>(INT64_MAX)) return -1;
        return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET);
    }

    std::int64_t size(int handle) override {
        struct stat info;
        if (::fstat(handle, &info) != 0) return -1;
        return info.st_size;
    }

    void close(int handle) override { ::close(handle); }
};

}  // namespace

VarnFileOps& system_varn_file_ops() {
    static SystemVarnFileOps ops;
    return ops;
}
