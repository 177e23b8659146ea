// The VARN container: the file header with its magic and version, the chunk table, and the
// lookup of a chunk by id and key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/source_file.h"
#include "varn/load_failure.h"

/// Size of the file header and of one chunk table entry and chunk header.
inline constexpr std::size_t kFileHeaderSize = 26;
inline constexpr std::size_t kChunkEntrySize = 12;
inline constexpr std::size_t kChunkHeaderSize = 12;

/// A four-character identifier as the one 32-bit value its four bytes make in file order.
constexpr std::uint32_t four_cc(std::string_view id) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && i < id.size(); ++i) {
        value |= std::uint32_t{static_cast<unsigned char>(id[i])} << (8 * i);
    }
    return value;
}

/// A chunk header: the caller fills id and key; find_chunk replaces all three with the header
/// stored at the chunk. Mode 2 marks a packed chunk.
struct ChunkHeader {
    std::uint32_t id = 0;
    std::uint8_t key = 0;
    std::uint8_t mode = 0;
};

/// An open container: the file, its chunk table as stored, and the header fields kept. Reads go
/// through a read-ahead window, so that the packed stream's single-byte reads stay cheap.
/// Destroying it closes the file.
class ChunkFile {
  public:
    explicit ChunkFile(std::unique_ptr<SourceFile> source)
        : source_(std::move(source)), window_(*source_, kVarnReadAhead) {}
    ChunkFile(const ChunkFile&) = delete;
    ChunkFile& operator=(const ChunkFile&) = delete;

    std::vector<std::uint8_t> chunk_table;
    std::uint16_t chunk_count = 0;
    std::uint8_t version = 0;
    std::uint8_t revision = 0;

    /// Reads up to dest.size() bytes at the current position: the number actually read.
    [[nodiscard]] std::size_t read(std::span<std::uint8_t> dest) { return window_.read(dest); }
    /// Reads one byte; false when none arrives.
    [[nodiscard]] bool read_byte(std::uint8_t& byte) {
        const std::uint8_t* p = window_.take(1);
        if (p == nullptr)
            return false;
        byte = *p;
        return true;
    }
    /// Moves to offset from the start of the file; false when the system refuses.
    [[nodiscard]] bool seek(std::uint64_t offset) { return window_.seek(offset); }
    /// The offset of the next byte a read delivers.
    std::uint64_t position() const { return window_.position(); }
    /// The length of the file when it was opened.
    std::uint64_t size() const { return source_->size(); }
    /// The bytes between the current position and the end of the file.
    std::uint64_t bytes_left() const { return window_.remaining(); }

  private:
    std::unique_ptr<SourceFile> source_;
    SourceWindow window_;
};

/// An opened container, or why it could not be opened: file is null exactly when failure failed.
struct [[nodiscard]] ChunkFileOpen {
    std::unique_ptr<ChunkFile> file;
    VarnLoadFailure failure;
};

/// Opens a container whose magic is magic and whose version lies in lowest to highest. Returns
/// the open container, or no container with the failure saying why (no file, not this kind of
/// file, its version, its chunk table). A failed open leaves no file open. Running out of memory
/// throws std::bad_alloc, as every allocation of a load does.
[[nodiscard]] ChunkFileOpen open_chunk_file(SourceFiles& files, const std::string& path,
                                            std::uint32_t magic, std::uint8_t lowest,
                                            std::uint8_t highest);

/// Looks up the first table entry with header's id and key, moves to the chunk and reads its
/// header into header, leaving the file at the chunk's first data byte. Returns no failure, or
/// missing_chunk, chunk_beyond_end (offset: the chunk's place, at or past the end of the file),
/// chunk_unreachable (offset: the chunk's place) or chunk_header_short (offset: where the header
/// read stopped), each naming the chunk looked for.
[[nodiscard]] VarnLoadFailure find_chunk(ChunkFile& file, ChunkHeader& header);
