// Opening a VARN container and finding its chunks.
#include "varn/chunk_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "platform/source_file.h"
#include "varn/byte_cursor.h"

ChunkFile::ChunkFile(VarnFileOps& ops, int handle, std::uint64_t file_size)
    : ops_(ops), handle_(handle), file_size_(file_size) {
    // No more than the file holds, so that reading a small file whole takes one call.
    buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kVarnReadAhead, file_size)));
}

ChunkFile::~ChunkFile() { ops_.close(handle_); }

std::size_t ChunkFile::read(std::span<std::uint8_t> dest) {
    std::size_t done = 0;
    while (done < dest.size()) {
        if (buffer_at_ < buffer_end_) {
            const std::size_t take = std::min(buffer_end_ - buffer_at_, dest.size() - done);
            std::memcpy(dest.data() + done, buffer_.data() + buffer_at_, take);
            buffer_at_ += take;
            done += take;
            continue;
        }
        const std::size_t wanted = dest.size() - done;
        if (wanted >= buffer_.size()) {
            // A large read goes straight into its destination; the bytes read ahead before it no
            // longer lie just behind the position, so a later seek must not use them.
            buffer_at_ = buffer_end_ = 0;
            done += ops_.read(handle_, dest.data() + done, wanted);
            break;
        }
        buffer_at_ = 0;
        buffer_end_ = ops_.read(handle_, buffer_.data(), buffer_.size());
        if (buffer_end_ == 0) break;
    }
    position_ += done;
    return done;
}

bool ChunkFile::seek(std::uint64_t offset) {
    // A place inside the bytes already read ahead needs no call: a small file is read once,
    // however often its chunks are looked up.
    const std::uint64_t buffered_from = position_ - buffer_at_;
    if (buffer_end_ > 0 && offset >= buffered_from && offset - buffered_from <= buffer_end_) {
        buffer_at_ = static_cast<std::size_t>(offset - buffered_from);
        position_ = offset;
        return true;
    }
    const std::int64_t at = ops_.seek(handle_, offset);
    buffer_at_ = buffer_end_ = 0;
    if (at < 0) return false;
    position_ = static_cast<std::uint64_t>(at);
    return true;
}

std::unique_ptr<ChunkFile> open_chunk_file(VarnFileOps& ops, const std::string& path,
                                           std::uint32_t magic, std::uint8_t lowest,
                                           std::uint8_t highest, std::int16_t& error) {
    error = 0;
    const int handle = ops.open(path);
    if (handle < 0) {
        error = CHUNK_ERR_NOFILE;
        return nullptr;
    }
    const std::int64_t size = ops.size(handle);
    if (size < 0) {
        // A file whose length cannot be learned cannot have its sizes checked: it is not read.
        ops.close(handle);
        error = CHUNK_ERR_READ;
        return nullptr;
    }
    auto file = std::make_unique<ChunkFile>(ops, handle, static_cast<std::uint64_t>(size));

    // The header arrives in three pieces: bytes 0-11, 12-23 and 24-25.
    std::array<std::uint8_t, kFileHeaderSize> header{};
    const std::span<std::uint8_t> bytes(header);
    if (file->read(bytes.subspan(0, 12)) != 12 || file->read(bytes.subspan(12, 12)) != 12 ||
        file->read(bytes.subspan(24, 2)) != 2) {
        error = CHUNK_ERR_READ;
        return nullptr;
    }
    ByteCursor in(header);
    if (in.u32() != magic) {
        error = CHUNK_ERR_MAGIC;
        return nullptr;
    }
    file->version = in.u8();
    file->revision = in.u8();
    if (file->version < lowest) {
        error = CHUNK_ERR_OLD;
        return nullptr;
    }
    if (file->version > highest) {
        error = CHUNK_ERR_NEW;
        return nullptr;
    }
    in.skip(14);
    const std::uint32_t table_size = in.u32();
    file->chunk_count = in.u16();

    // A table of no bytes cannot be held, as on the platform that made these files.
    if (table_size == 0) {
        error = CHUNK_ERR_MEMORY;
        return nullptr;
    }
    // A table larger than the rest of the file is a short read, found before the table is
    // allocated.
    if (table_size > file->bytes_left()) {
        error = CHUNK_ERR_READ;
        return nullptr;
    }
    // Only the entries the header counts are ever looked at, at most 65,535 of them: the rest of
    // a larger table (a file with holes can claim a gigabyte) is neither held nor read.
    const std::size_t used = std::min<std::size_t>(table_size, std::size_t{file->chunk_count} * kChunkEntrySize);
    try {
        file->chunk_table.resize(used);
    } catch (const std::bad_alloc&) {
        error = CHUNK_ERR_MEMORY;
        return nullptr;
    }
    if (file->read(file->chunk_table) != used) {
        error = CHUNK_ERR_READ;
        return nullptr;
    }
    return file;
}

std::uint16_t find_chunk(ChunkFile& file, ChunkHeader& header) {
    // Only entries that lie wholly inside the loaded table are examined.
    const std::size_t entries =
        std::min<std::size_t>(file.chunk_count, file.chunk_table.size() / kChunkEntrySize);
    for (std::size_t i = 0; i < entries; ++i) {
        ByteCursor entry(std::span<const std::uint8_t>(file.chunk_table)
                             .subspan(i * kChunkEntrySize, kChunkEntrySize));
        const std::uint32_t id = entry.u32();
        const std::uint8_t key = entry.u8();
        entry.skip(3);
        const std::uint32_t offset = entry.u32();
        if (id != header.id || key != header.key) continue;

        std::array<std::uint8_t, kChunkHeaderSize> stored{};
        if (!file.seek(offset) || file.read(stored) != stored.size()) return 1;
        ByteCursor in(stored);
        header.id = in.u32();
        header.key = in.u8();
        header.mode = in.u8();
        return 0;
    }
    return 1;
}
