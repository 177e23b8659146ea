// Reading a chunk plain or packed, and the check value of packed chunks.
#include "varn/packed_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "varn/varn_state.h"

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;

// The register change of eight zero bits shifted in after each possible top byte. The data
// bits shifted in at the bottom cannot reach bit 15 within eight steps, so a whole byte is one
// lookup by linearity.
constexpr std::array<std::uint16_t, 256> make_crc_table() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned top = 0; top < 256; ++top) {
        unsigned reg = top << 8;
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = (reg & 0x8000u) != 0;
            reg = (reg << 1) & 0xFFFFu;
            if (carry) reg ^= kPolynomial;
        }
        table[top] = static_cast<std::uint16_t>(reg);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = make_crc_table();

}  // namespace

std::uint16_t crc_feed(std::uint16_t reg, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) {
        reg = static_cast<std::uint16_t>(((reg << 8) | byte) ^ kCrcTable[reg >> 8]);
    }
    return reg;
}

std::uint16_t begin_chunk(VarnState& state, ChunkHeader& header) {
    if (!state.chunk_file || find_chunk(*state.chunk_file, header) != 0) return 1;
    StreamState& s = state.stream;
    s.stream_error = 0;
    if (header.mode == kPackedMode) {
        s.packet_len = 0;
        s.packet_pos = 0;
        s.stream_crc = 0;
        s.stream_mode = StreamMode::packed;
    } else {
        s.stream_mode = StreamMode::plain;
    }
    return 0;
}

void next_packet(VarnState& state) {
    StreamState& s = state.stream;
    ChunkFile& file = *state.chunk_file;
    const std::uint8_t mask = state.scramble_mask;
    s.packet_pos = 0;

    std::uint8_t stored = 0;
    if (!file.read_byte(stored)) s.stream_error = 1;
    const auto h = static_cast<std::uint8_t>(stored ^ mask);
    s.stream_crc = crc_feed(s.stream_crc, {&h, 1});

    if ((h & 0x80) != 0) {
        // Run packet: one fill byte, fed once, repeated (h AND 0x7F) + 1 times.
        s.packet_len = static_cast<std::uint16_t>((h & 0x7F) + 1);
        std::uint8_t fill = 0;
        if (!file.read_byte(fill)) s.stream_error = 1;
        fill = static_cast<std::uint8_t>(fill ^ mask);
        s.stream_crc = crc_feed(s.stream_crc, {&fill, 1});
        std::fill_n(s.packet_buf.begin(), s.packet_len, fill);
    } else {
        // Literal packet: h + 1 scrambled bytes.
        s.packet_len = static_cast<std::uint16_t>(h + 1);
        const std::span<std::uint8_t> bytes(s.packet_buf.data(), s.packet_len);
        const std::size_t got = file.read(bytes);
        if (got < bytes.size()) {
            s.stream_error = 1;
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got), bytes.end(), 0);
        }
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(b ^ mask);
        s.stream_crc = crc_feed(s.stream_crc, bytes);
    }
}

std::uint16_t read_chunk(VarnState& state, std::span<std::uint8_t> dest) {
    StreamState& s = state.stream;
    if (!state.chunk_file) return 1;
    if (s.stream_mode == StreamMode::plain) {
        return state.chunk_file->read(dest) == dest.size() ? 0 : 1;
    }
    std::size_t done = 0;
    while (done < dest.size()) {
        if (s.stream_error != 0) {
            // The chunk has already failed and every later read fails with it; the bytes are
            // not relied on, so no more packets are pulled from the file.
            std::fill(dest.begin() + static_cast<std::ptrdiff_t>(done), dest.end(), 0);
            break;
        }
        if (s.packet_pos >= s.packet_len) next_packet(state);
        const std::size_t take =
            std::min<std::size_t>(s.packet_len - s.packet_pos, dest.size() - done);
        std::memcpy(dest.data() + done, s.packet_buf.data() + s.packet_pos, take);
        s.packet_pos = static_cast<std::uint16_t>(s.packet_pos + take);
        done += take;
    }
    return s.stream_error;
}

std::uint16_t end_chunk(VarnState& state) {
    StreamState& s = state.stream;
    if (s.stream_mode == StreamMode::packed) {
        if (s.packet_pos > s.packet_len) s.stream_error = 1;
        std::uint8_t stored[2] = {0, 0};
        if (!state.chunk_file || state.chunk_file->read(stored) != 2 ||
            (stored[0] | (stored[1] << 8)) != s.stream_crc) {
            s.stream_error = 1;
        }
    }
    s.stream_mode = StreamMode::plain;
    return s.stream_error;
}

std::uint64_t chunk_capacity(const VarnState& state) {
    if (!state.chunk_file) return 0;
    const std::uint64_t left = state.chunk_file->bytes_left();
    const StreamState& s = state.stream;
    if (s.stream_mode == StreamMode::plain) return left;
    // Two stored bytes, a run packet, expand to at most 128.
    const std::uint64_t in_packet = s.packet_len > s.packet_pos ? s.packet_len - s.packet_pos : 0;
    constexpr std::uint64_t kMostPerByte = kPacketMax / 2;
    if (left > std::numeric_limits<std::uint64_t>::max() / kMostPerByte - kPacketMax) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return in_packet + left * kMostPerByte;
}
