// The record stream over one chunk of the open container: plain bytes, or scrambled run-length
// packets closed by a 16-bit check value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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
[[nodiscard]] VarnLoadFailure begin_chunk(ChunkStream& stream, ChunkHeader& header);
/// Delivers the next dest.size() bytes of the current chunk. Returns 0, or nonzero for a short
/// plain read or once the packed chunk has gone wrong.
[[nodiscard]] std::uint16_t read_chunk(ChunkStream& stream, std::span<std::uint8_t> dest);
/// Finishes the current chunk: for a packed chunk, reads and compares the check value. Returns
/// no failure, or check_value for a damaged packed chunk, with the offset where the check value
/// was to be read when the chunk failed only there, and the chunk the load is at.
[[nodiscard]] VarnLoadFailure end_chunk(ChunkStream& stream);
/// Feeds bytes into a check register, most significant bit first, with the polynomial
/// x^16 + x^12 + x^5 + 1 and no final step: the first two bytes into 0 come out unchanged.
std::uint16_t crc_feed(std::uint16_t reg, std::span<const std::uint8_t> bytes);
/// The most bytes the rest of the current chunk could still deliver. A reader refuses to make
/// room for more than this, since reading it would fail anyway.
std::uint64_t chunk_capacity(const ChunkStream& stream);

/// Packed chunk data held in memory, read under one scramble mask as the packed stream reads
/// them, so that a mask can be judged without loading anything: the bytes a reader asks for are
/// delivered or passed over, packet by packet, and end() tells where the packets begun so far
/// end, which is where the check value is read.
class PacketWalk {
  public:
    /// stored: the chunk's bytes from its first data byte on.
    PacketWalk(std::span<const std::uint8_t> stored, std::uint8_t mask)
        : stored_(stored), mask_(mask) {}

    /// Delivers the next dest.size() bytes; false when a packet they need is not wholly stored.
    [[nodiscard]] bool take(std::span<std::uint8_t> dest);
    /// Delivers the next byte; false as take.
    [[nodiscard]] bool take_byte(std::uint8_t& byte) {
        if (pos_ == len_ && !next_packet())
            return false;
        byte = run_ ? fill_ : static_cast<std::uint8_t>(stored_[literal_ + pos_] ^ mask_);
        ++pos_;
        return true;
    }
    /// Passes over the next n bytes; false as take.
    [[nodiscard]] bool skip(std::uint64_t n);
    /// The offset, from the chunk's first data byte, just after the last packet begun.
    std::size_t end() const { return next_; }

  private:
    [[nodiscard]] bool next_packet();

    std::span<const std::uint8_t> stored_;
    std::uint8_t mask_;
    // The next packet's header, and the current packet: a run of fill, or literal bytes stored
    // from literal_; len_ bytes of which pos_ were taken.
    std::size_t next_ = 0;
    std::size_t literal_ = 0;
    bool run_ = false;
    std::uint8_t fill_ = 0;
    std::uint16_t len_ = 0;
    std::uint16_t pos_ = 0;
};

/// The scramble masks under which a packed chunk agrees with its check value as its reader reads
/// it. stored holds the chunk's bytes from its first data byte on (to the end of the file, or as
/// many as its reader could take with their check value); read_records(walk) asks the walk for
/// the bytes the chunk's reader asks for, in the same order, and returns false where the reader
/// would refuse what it read. A mask agrees when its reading succeeds and the two bytes directly
/// after the last packet it began hold the check value of those packets: bytes after the check
/// value, and bytes of the last packet that no reader asks for, play no part.
ScrambleMasks masks_agreeing(std::span<const std::uint8_t> stored,
                             const std::function<bool(PacketWalk&)>& read_records);
