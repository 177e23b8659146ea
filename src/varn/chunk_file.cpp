// Opening a VARN container and finding its chunks.
#include "varn/chunk_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/source_file.h"
#include "varn/byte_cursor.h"

ChunkFileOpen open_chunk_file(SourceFiles& files, const std::string& path, std::uint32_t magic,
                              std::uint8_t lowest, std::uint8_t highest) {
    ChunkFileOpen opened;
    const auto fail = [&](VarnFailure what) {
        opened.failure.what = what;
        opened.file.reset();
        return std::move(opened);
    };
    std::unique_ptr<SourceFile> source = files.open(path, opened.failure.open_error);
    if (!source)
        return fail(VarnFailure::no_file);
    opened.failure.open_error = {};
    opened.file = std::make_unique<ChunkFile>(std::move(source));
    ChunkFile* const file = opened.file.get();

    // The header arrives in three pieces: bytes 0-11, 12-23 and 24-25.
    std::array<std::uint8_t, kFileHeaderSize> header{};
    const std::span<std::uint8_t> bytes(header);
    if (file->read(bytes.subspan(0, 12)) != 12 || file->read(bytes.subspan(12, 12)) != 12 ||
        file->read(bytes.subspan(24, 2)) != 2) {
        return fail(VarnFailure::chunk_table_short);
    }
    ByteCursor in(header);
    if (in.u32() != magic)
        return fail(VarnFailure::not_this_kind);
    file->version = in.u8();
    file->revision = in.u8();
    if (file->version < lowest)
        return fail(VarnFailure::older_version);
    if (file->version > highest)
        return fail(VarnFailure::newer_version);
    in.skip(14);
    const std::uint32_t table_size = in.u32();
    file->chunk_count = in.u16();

    // A table of no bytes cannot be held, as on the platform that made these files.
    if (table_size == 0)
        return fail(VarnFailure::chunk_table_empty);
    // A table larger than the rest of the file is a short read, found before the table is
    // allocated.
    if (table_size > file->bytes_left())
        return fail(VarnFailure::chunk_table_short);
    // Only the entries the header counts are ever looked at, at most 65,535 of them: the rest of
    // a larger table (a file with holes can claim a gigabyte) is neither held nor read.
    const std::size_t used =
        std::min<std::size_t>(table_size, std::size_t{file->chunk_count} * kChunkEntrySize);
    file->chunk_table.resize(used);
    if (file->read(file->chunk_table) != used)
        return fail(VarnFailure::chunk_table_short);
    return opened;
}

namespace {

// The table entries that lie wholly inside the loaded table, each as its id, key and offset.
struct ChunkEntry {
    std::uint32_t id;
    std::uint8_t key;
    std::uint32_t offset;
};

std::size_t entries_loaded(const ChunkFile& file) {
    return std::min<std::size_t>(file.chunk_count, file.chunk_table.size() / kChunkEntrySize);
}

ChunkEntry entry_at(const ChunkFile& file, std::size_t i) {
    ByteCursor entry(std::span<const std::uint8_t>(file.chunk_table)
                         .subspan(i * kChunkEntrySize, kChunkEntrySize));
    ChunkEntry e{};
    e.id = entry.u32();
    e.key = entry.u8();
    entry.skip(3);
    e.offset = entry.u32();
    return e;
}

}  // namespace

VarnLoadFailure find_chunk(ChunkFile& file, ChunkHeader& header) {
    const auto fail = [&](VarnFailure what, std::optional<std::uint64_t> offset) {
        VarnLoadFailure failure = varn_failure(what);
        failure.chunk = header.id;
        failure.offset = offset;
        return failure;
    };
    // Only entries that lie wholly inside the loaded table are examined.
    const std::size_t entries = entries_loaded(file);
    for (std::size_t i = 0; i < entries; ++i) {
        const ChunkEntry entry = entry_at(file, i);
        if (entry.id != header.id || entry.key != header.key)
            continue;

        // A place at or past the end holds no chunk, whether or not the system lets the file
        // move there.
        if (entry.offset >= file.size()) {
            VarnLoadFailure failure = fail(VarnFailure::chunk_beyond_end, entry.offset);
            failure.file_size = file.size();
            return failure;
        }
        std::array<std::uint8_t, kChunkHeaderSize> stored{};
        if (!file.seek(entry.offset))
            return fail(VarnFailure::chunk_unreachable, entry.offset);
        const std::size_t got = file.read(stored);
        if (got != stored.size())
            return fail(VarnFailure::chunk_header_short, std::uint64_t{entry.offset} + got);
        ByteCursor in(stored);
        header.id = in.u32();
        header.key = in.u8();
        header.mode = in.u8();
        return {};
    }
    return fail(VarnFailure::missing_chunk, std::nullopt);
}
