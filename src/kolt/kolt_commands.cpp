// The KOLT commands: read the whole source into memory, read it into a model, and only then
// write the document through the output file.
#include "kolt/kolt_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>

#include "model/large_block.h"
#include "writer/documents.h"

namespace {

constexpr std::string_view kFileError = "File Error";

// A source file's bytes, read whole into memory of the file's size. A large file goes into a
// large block with huge pages: it is then read with a few dozen page faults instead of ten
// thousand, and the column-to-row reordering of the grid misses the TLB far less often. A small
// file goes on the heap, where a 2 MB page would only cost its clearing.
class SourceBytes {
  public:
    SourceBytes() = default;
    SourceBytes(const SourceBytes&) = delete;
    SourceBytes& operator=(const SourceBytes&) = delete;
    ~SourceBytes() { free_large_block(large_, large_size_); }

    /// Room for size bytes; false when it cannot be had.
    bool allocate(std::size_t size) {
        if (size < 2 * kLargeBlock) {
            try {
                heap_ = std::make_unique_for_overwrite<std::uint8_t[]>(size == 0 ? 1 : size);
            } catch (const std::bad_alloc&) {
                return false;
            }
            data_ = heap_.get();
            return true;
        }
        large_ = static_cast<std::uint8_t*>(allocate_large_block(size));
        if (large_ == nullptr)
            return false;
        large_size_ = size;
        data_ = large_;
        return true;
    }

    std::uint8_t* data() { return data_; }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    void set_size(std::size_t size) { size_ = size; }

  private:
    std::unique_ptr<std::uint8_t[]> heap_;
    std::uint8_t* large_ = nullptr;
    std::size_t large_size_ = 0;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

class FdCloser {
  public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() { ::close(fd_); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

  private:
    int fd_;
};

// Reads the whole source with large reads. Only a regular file is read: its size bounds the
// buffer (a device or a pipe could have no end). A file too large to hold fails like a file
// that cannot be read.
bool read_source(const std::string& path, SourceBytes& source) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    FdCloser closer(fd);

    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    if (!source.allocate(size))
        return false;
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t n = ::read(fd, source.data() + filled, size - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;  // the file became shorter while it was read: take what is there
        filled += static_cast<std::size_t>(n);
    }
    source.set_size(filled);
    return true;
}

void run_command(std::string_view header, KoltFileKind kind, bool map_only,
                 std::string_view directory, std::string_view file_name, ReportText& report,
                 FileOps& file_ops) {
    report.assign(header);
    // The only failure text of the KOLT commands, also when the output cannot be created or
    // written (the product's own rule): no partial summary is ever shown.
    if (!convert_kolt_file(kind, map_only, directory, file_name, report, file_ops)) {
        report.assign(kFileError);
    }
}

}  // namespace

std::string_view kolt_output_suffix(KoltFileKind kind, bool map_only) {
    if (kind == KoltFileKind::map)
        return "_YORL";
    return map_only ? "_YORL_SCN_M" : "_YORL_SCN";
}

void write_kolt_document(TextOut& out, const YORLData& model, KoltFileKind kind, bool map_only) {
    if (kind == KoltFileKind::scenario && !map_only) {
        write_scenario_document(out, model);
    } else {
        write_map_document(out, model);
    }
}

bool convert_kolt_file(KoltFileKind kind, bool map_only, std::string_view directory,
                       std::string_view file_name, ReportText& report, FileOps& file_ops) {
    std::string source_path(directory);
    source_path += file_name;

    YORLData model;
    {
        SourceBytes source;
        if (!read_source(source_path, source))
            return false;
        if (!read_kolt_bytes(source.bytes(), kind, model, report))
            return false;
    }  // the source bytes are released before the document is written

    // The output is written only after the whole file was read; a failure to create, write or
    // rename it leaves no file and keeps an earlier output (write_output_file).
    return write_output_file(
        output_path(source_path, kolt_output_suffix(kind, map_only)),
        [&](TextOut& out) { write_kolt_document(out, model, kind, map_only); }, file_ops);
}

void convert_kolt_map(std::string_view directory, std::string_view file_name, ReportText& report,
                      FileOps& file_ops) {
    run_command("** Map File **\r\n", KoltFileKind::map, false, directory, file_name, report,
                file_ops);
}

void convert_kolt_scenario(std::string_view directory, std::string_view file_name,
                           ReportText& report, bool map_only, FileOps& file_ops) {
    run_command(map_only ? "** Scenario File (Source For Map) **\r\n" : "** Scenario File **\r\n",
                KoltFileKind::scenario, map_only, directory, file_name, report, file_ops);
}
