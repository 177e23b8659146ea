// Source files: a file opened for reading whole, and the window through which both readers take
// its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <system_error>

/// How much of a source the readers hold at a time: the KOLT reader's window and the VARN
/// container's read-ahead. Large reads cost few calls; fuzzing builds make both tiny, so that
/// inputs of a few kilobytes cross their edges many times.
#ifdef YORL_SMALL_READ_WINDOWS
inline constexpr std::size_t kKoltReadWindow = 256;
inline constexpr std::size_t kVarnReadAhead = 64;
#else
inline constexpr std::size_t kKoltReadWindow = std::size_t{1} << 20;
inline constexpr std::size_t kVarnReadAhead = std::size_t{32} << 10;
#endif

/// A source opened for reading: its length when it was opened, reads at the position, and
/// moves of the position.
class SourceFile {
  public:
    virtual ~SourceFile() = default;
    /// The length in bytes when the file was opened. Only a regular file has one, so every count
    /// and size in a file can be checked against it.
    virtual std::uint64_t size() const = 0;
    /// Reads up to count bytes at the position and moves past them; fewer than count only at
    /// the end of the file or on a read error.
    virtual std::size_t read(std::uint8_t* dest, std::size_t count) = 0;
    /// Moves to offset bytes from the start; false when the system refuses. A position past the
    /// end is allowed, and reads there deliver nothing.
    virtual bool seek(std::uint64_t offset) = 0;
};

/// Where sources are opened by name. Tests serve files from memory or make calls fail.
class SourceFiles {
  public:
    virtual ~SourceFiles() = default;
    /// The open source, or null with error telling why (no such file, permission denied, not a
    /// regular file, ...).
    virtual std::unique_ptr<SourceFile> open(const std::string& path, std::error_code& error) = 0;
};

/// Opens a regular file for reading with the operating system's calls. A pipe or a device with
/// the name of a source fails at once (it has no length, and could have no end), without waiting
/// for a writer.
std::unique_ptr<SourceFile> open_source_file(const std::string& path, std::error_code& error);

/// Opens with open_source_file. It holds nothing: a caller makes one where it wants the real
/// files, and one serves any number of threads.
class SystemSourceFiles : public SourceFiles {
  public:
    std::unique_ptr<SourceFile> open(const std::string& path, std::error_code& error) override;
};

/// Reads forward through a source's bytes, or through bytes already in memory; every take fails
/// instead of reading past the end.
///
/// A source is read through a window of a fixed size (grown only for a single take larger than
/// it), so a large file needs no buffer of its own size, small takes cost no call, and large
/// reads go straight from the file into their destination.
class SourceWindow {
  public:
    /// The bytes of memory, borrowed.
    explicit SourceWindow(std::span<const std::uint8_t> bytes = {});
    /// The bytes of source from its start, through a window of at most window bytes.
    SourceWindow(SourceFile& source, std::size_t window);
    SourceWindow(const SourceWindow&) = delete;
    SourceWindow& operator=(const SourceWindow&) = delete;

    /// The offset of the next byte.
    std::uint64_t position() const { return end_offset_ - static_cast<std::size_t>(end_ - at_); }
    /// The bytes from the position to the end. A source that delivers less than it was asked for
    /// (it became shorter while it was read, or failed) ends where it stopped.
    std::uint64_t remaining() const { return size_ > position() ? size_ - position() : 0; }

    /// The next n bytes, or null (and nothing consumed) when fewer than n remain. They stay
    /// valid until the next call that moves the position.
    const std::uint8_t* take(std::size_t n) {
        if (n > static_cast<std::size_t>(end_ - at_) && !refill(n))
            return nullptr;
        const std::uint8_t* bytes = at_;
        at_ += n;
        return bytes;
    }
    /// Moves forward by n bytes; false (and nothing consumed) when fewer than n remain.
    bool skip(std::size_t n);
    /// Copies up to dest.size() bytes and moves past them: the number copied, fewer only at the
    /// end or after a read error.
    std::size_t read(std::span<std::uint8_t> dest);
    /// Moves to offset from the start; false when the source refuses.
    bool seek(std::uint64_t offset);

  private:
    // Makes the window hold at least n bytes from the position; false when fewer are left.
    bool refill(std::size_t n);
    // Reads from the source into the window after its first kept bytes.
    void fill(std::size_t kept);

    SourceFile* source_ = nullptr;
    std::uint64_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> window_;
    std::size_t window_size_ = 0;
    // The bytes at hand: begin_ to end_, of which at_ is the position.
    const std::uint8_t* begin_ = nullptr;
    const std::uint8_t* at_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    // The offset of the byte at end_: the source's own position.
    std::uint64_t end_offset_ = 0;
};
