// The record stream over one chunk of the open container: plain bytes, or scrambled run-length
// packets closed by a 16-bit check value.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "varn/chunk_file.h"

class VarnState;

/// The chunk header mode of a packed chunk.
inline constexpr std::uint8_t kPackedMode = 2;
/// The largest packet: 128 bytes.
inline constexpr std::size_t kPacketMax = 128;

enum class StreamMode : std::uint8_t { plain, packed };

/// The state of the chunk being read.
struct StreamState {
    StreamMode stream_mode = StreamMode::plain;
    /// 1 once anything went wrong in the current packed chunk, until the next chunk is begun.
    std::uint16_t stream_error = 0;
    /// The unscrambled, expanded bytes of the current packet, when it did not fit whole into
    /// the read that pulled it (a packet that fits goes straight to the reader's bytes).
    std::array<std::uint8_t, kPacketMax> packet_buf{};
    std::uint16_t packet_len = 0;
    std::uint16_t packet_pos = 0;
    std::uint16_t stream_crc = 0;
};

/// Finds the chunk with header's id and key in the open container and starts reading it.
/// Returns 0, or 1 when there is no such chunk; then the stream state is left as it was.
std::uint16_t begin_chunk(VarnState& state, ChunkHeader& header);
/// Delivers the next dest.size() bytes of the current chunk. Returns 0, or nonzero for a short
/// plain read or once the packed chunk has gone wrong.
std::uint16_t read_chunk(VarnState& state, std::span<std::uint8_t> dest);
/// The next bytes of the current chunk that are already expanded and at hand (the rest of the
/// current packet, or the container's read-ahead bytes for a plain chunk); empty when there are
/// none or the chunk has failed. They stay valid until the next read; take_at_hand moves past n
/// of them, as a read of n bytes would, so a reader can take small fields without copying.
std::span<const std::uint8_t> bytes_at_hand(const VarnState& state);
void take_at_hand(VarnState& state, std::size_t n);
/// Finishes the current chunk: for a packed chunk, reads and compares the check value. Returns
/// 0, or 1 for a damaged packed chunk.
std::uint16_t end_chunk(VarnState& state);
/// Feeds bytes into a check register, most significant bit first, with the polynomial
/// x^16 + x^12 + x^5 + 1 and no final step: the first two bytes into 0 come out unchanged.
std::uint16_t crc_feed(std::uint16_t reg, std::span<const std::uint8_t> bytes);
/// The most bytes the rest of the current chunk could still deliver. A reader refuses to make
/// room for more than this, since reading it would fail anyway.
std::uint64_t chunk_capacity(const VarnState& state);
