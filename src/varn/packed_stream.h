// The record stream over one chunk of the open container: plain bytes, or scrambled run-length
// packets closed by a 16-bit check value.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "varn/chunk_file.h"

/// The chunk header mode of a packed chunk.
inline constexpr std::uint8_t kPackedMode = 2;
/// The largest packet: 128 bytes.
inline constexpr std::size_t kPacketMax = 128;

enum class StreamMode : std::uint8_t { plain, packed };

/// The open container and the state of the chunk being read from it.
struct ChunkStream {
    explicit ChunkStream(std::uint8_t mask) : scramble_mask(mask) {}

    /// Whether anything went wrong in the current packed chunk since it was begun.
    bool failed() const { return error_ != 0; }

    /// The open container; null when none is open. Dropping it closes the file.
    std::unique_ptr<ChunkFile> file;
    /// The scramble mask of packed chunks.
    std::uint8_t scramble_mask;
    /// The id of the chunk the load is at (set by the load's driver); 0 before the first.
    std::uint32_t chunk_id = 0;
    StreamMode mode = StreamMode::plain;
    /// The unscrambled, expanded bytes of the current packet, and how many of them were taken.
    std::array<std::uint8_t, kPacketMax> packet{};
    std::uint16_t packet_len = 0;
    std::uint16_t packet_pos = 0;
    /// The check value of the packets read so far.
    std::uint16_t crc = 0;

  private:
    // 1 once anything went wrong in the current packed chunk, until the next chunk is begun:
    // set and cleared only by the three calls that read a chunk, so that a failure cannot be
    // forgotten or made up from outside.
    std::uint16_t error_ = 0;
    friend VarnLoadFailure begin_chunk(ChunkStream& stream, ChunkHeader& header);
    friend std::uint16_t read_chunk(ChunkStream& stream, std::span<std::uint8_t> dest);
    friend VarnLoadFailure end_chunk(ChunkStream& stream);
};

/// Finds the chunk with header's id and key in the open container and starts reading it.
/// Returns no failure, or find_chunk's failure (missing_chunk when no container is open); then
/// the stream is left as it was.
VarnLoadFailure begin_chunk(ChunkStream& stream, ChunkHeader& header);
/// Delivers the next dest.size() bytes of the current chunk. Returns 0, or nonzero for a short
/// plain read or once the packed chunk has gone wrong.
std::uint16_t read_chunk(ChunkStream& stream, std::span<std::uint8_t> dest);
/// Finishes the current chunk: for a packed chunk, reads and compares the check value. Returns
/// no failure, or check_value for a damaged packed chunk, with the offset where the check value
/// was to be read when the chunk failed only there, and the chunk the load is at.
VarnLoadFailure end_chunk(ChunkStream& stream);
/// Feeds bytes into a check register, most significant bit first, with the polynomial
/// x^16 + x^12 + x^5 + 1 and no final step: the first two bytes into 0 come out unchanged.
std::uint16_t crc_feed(std::uint16_t reg, std::span<const std::uint8_t> bytes);
/// The most bytes the rest of the current chunk could still deliver. A reader refuses to make
/// room for more than this, since reading it would fail anyway.
std::uint64_t chunk_capacity(const ChunkStream& stream);

/// The scramble masks with which a packed chunk's stored bytes are its packets and their check
/// value: walked from its first data byte with the mask, the packets end exactly two bytes
/// before the chunk's end, and those two bytes hold their check value. What the packets expand
/// to plays no part. file stands at the chunk's first data byte; size is the number of its
/// stored bytes (from there to where the next chunk begins or the file ends), and most_packed
/// the most stored packet bytes its reader could take: a chunk with more packets than that is
/// refused under every mask without being read.
ScrambleMasks masks_agreeing(ChunkFile& file, std::uint64_t size, std::uint64_t most_packed);
