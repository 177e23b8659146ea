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

constexpr std::uint16_t feed_byte(std::uint16_t reg, std::uint8_t byte) {
    return static_cast<std::uint16_t>(((reg << 8) | byte) ^ kCrcTable[reg >> 8]);
}

// Feeding is linear: eight bytes into a register give the eight bytes fed into 0 (the last two
// unchanged, each earlier one carried through the zero bytes that follow it) combined with the
// register carried through eight zero bytes, which splits into its high and its low byte. So
// eight bytes take one step of independent lookups instead of eight dependent ones.
struct CrcSlices {
    // through[k - 2][b]: the byte b fed into 0, then k zero bytes, for k = 2 to 9. A high byte
    // (b << 8) through k zero bytes is b through k + 1.
    std::array<std::array<std::uint16_t, 256>, 8> through{};
};

constexpr CrcSlices make_crc_slices() {
    CrcSlices slices;
    for (unsigned b = 0; b < 256; ++b) {
        auto reg = static_cast<std::uint16_t>(b);
        reg = feed_byte(reg, 0);
        for (std::size_t k = 2; k <= 9; ++k) {
            reg = feed_byte(reg, 0);
            slices.through[k - 2][b] = reg;
        }
    }
    return slices;
}

constexpr CrcSlices kCrcSlices = make_crc_slices();

// A packet's header (unscrambled): a run packet holds (h AND 0x7F) + 1 copies of one fill byte,
// fed once; a literal packet h + 1 scrambled bytes.
constexpr bool is_run(std::uint8_t h) { return (h & 0x80) != 0; }
constexpr std::uint16_t packet_length(std::uint8_t h) {
    return static_cast<std::uint16_t>(is_run(h) ? (h & 0x7F) + 1 : h + 1);
}

// Feeds stored bytes unscrambled with mask (0 for bytes as they are), eight at a time.
std::uint16_t crc_feed_masked(std::uint16_t reg, const std::uint8_t* at, std::size_t n,
                              std::uint8_t mask) {
    const std::uint8_t* const end = at + n;
    const auto& t = kCrcSlices.through;
    auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(at[i] ^ mask); };
    for (; end - at >= 8; at += 8) {
        reg = static_cast<std::uint16_t>(t[7][reg >> 8] ^ t[6][reg & 0xFF] ^ t[5][b(0)] ^
                                         t[4][b(1)] ^ t[3][b(2)] ^ t[2][b(3)] ^ t[1][b(4)] ^
                                         t[0][b(5)] ^ ((b(6) << 8) | b(7)));
    }
    for (; at != end; ++at) reg = feed_byte(reg, static_cast<std::uint8_t>(*at ^ mask));
    return reg;
}

// Unscrambles n literal bytes from stored into out (the two may be the same) and feeds them.
std::uint16_t unscramble(const std::uint8_t* stored, std::uint8_t* out, std::size_t n,
                         std::uint8_t mask, std::uint16_t crc) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(stored[i] ^ mask);
    return crc_feed(crc, {out, n});
}

// Expands whole packets that lie in the container's read-ahead bytes straight into dest, for as
// long as each fits into what is left of it; the slower way below takes over at the end of the
// read-ahead bytes, for a packet larger than the room left, and after any failure. Returns the
// bytes placed.
std::size_t packets_in_place(VarnState& state, std::span<std::uint8_t> dest) {
    StreamState& s = state.stream;
    ChunkFile& file = *state.chunk_file;
    const std::uint8_t mask = state.scramble_mask;
    const std::span<const std::uint8_t> ahead = file.read_ahead();
    std::size_t used = 0;
    std::size_t done = 0;
    std::uint16_t last_length = 0;
    while (ahead.size() - used >= 2) {
        const std::uint8_t* const packet = ahead.data() + used;
        const auto h = static_cast<std::uint8_t>(packet[0] ^ mask);
        const std::uint16_t length = packet_length(h);
        const std::size_t stored = is_run(h) ? 2 : 1 + std::size_t{length};
        if (length > dest.size() - done || stored > ahead.size() - used) break;
        std::uint8_t* const out = dest.data() + done;
        if (is_run(h)) {
            std::memset(out, packet[1] ^ mask, length);
        } else {
            for (std::size_t i = 0; i < length; ++i) {
                out[i] = static_cast<std::uint8_t>(packet[1 + i] ^ mask);
            }
        }
        used += stored;
        done += length;
        last_length = length;
    }
    if (used == 0) return 0;
    // Every packet feeds its stored bytes unscrambled: a run its header and fill byte, a literal
    // its header and bytes. So the packets taken feed the check value in one pass.
    s.stream_crc = crc_feed_masked(s.stream_crc, ahead.data(), used, mask);
    s.packet_len = last_length;
    s.packet_pos = last_length;
    file.skip(used);
    return done;
}

// Reads a packet's header and body and expands it: straight into room when the whole packet
// fits there (the caller takes all of it), else into packet_buf. Returns the bytes placed in
// room, 0 when the packet went to packet_buf.
std::size_t next_packet(VarnState& state, std::span<std::uint8_t> room) {
    StreamState& s = state.stream;
    ChunkFile& file = *state.chunk_file;
    const std::uint8_t mask = state.scramble_mask;

    std::uint8_t stored = 0;
    if (!file.read_byte(stored)) s.stream_error = 1;
    const auto h = static_cast<std::uint8_t>(stored ^ mask);
    std::uint16_t crc = feed_byte(s.stream_crc, h);

    const std::uint16_t length = packet_length(h);
    const bool direct = length <= room.size();
    std::uint8_t* const out = direct ? room.data() : s.packet_buf.data();
    if (is_run(h)) {
        std::uint8_t fill = 0;
        if (!file.read_byte(fill)) s.stream_error = 1;
        fill = static_cast<std::uint8_t>(fill ^ mask);
        crc = feed_byte(crc, fill);
        std::memset(out, fill, length);
    } else {
        const std::span<std::uint8_t> bytes(out, length);
        const std::size_t got = file.read(bytes);
        if (got < bytes.size()) {
            s.stream_error = 1;
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got), bytes.end(), 0);
        }
        crc = unscramble(out, out, length, mask, crc);
    }
    s.stream_crc = crc;
    s.packet_len = length;
    s.packet_pos = direct ? length : 0;
    return direct ? length : 0;
}

}  // namespace

std::uint16_t crc_feed(std::uint16_t reg, std::span<const std::uint8_t> bytes) {
    return crc_feed_masked(reg, bytes.data(), bytes.size(), 0);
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
        if (s.packet_pos >= s.packet_len) {
            const std::size_t placed = packets_in_place(state, dest.subspan(done));
            done += placed;
            if (placed == 0) done += next_packet(state, dest.subspan(done));
            continue;
        }
        const std::size_t take =
            std::min<std::size_t>(s.packet_len - s.packet_pos, dest.size() - done);
        std::memcpy(dest.data() + done, s.packet_buf.data() + s.packet_pos, take);
        s.packet_pos = static_cast<std::uint16_t>(s.packet_pos + take);
        done += take;
    }
    return s.stream_error;
}

std::span<const std::uint8_t> bytes_at_hand(const VarnState& state) {
    const StreamState& s = state.stream;
    if (!state.chunk_file) return {};
    if (s.stream_mode == StreamMode::plain) return state.chunk_file->read_ahead();
    if (s.stream_error != 0 || s.packet_pos >= s.packet_len) return {};
    return {s.packet_buf.data() + s.packet_pos, std::size_t{s.packet_len} - s.packet_pos};
}

void take_at_hand(VarnState& state, std::size_t n) {
    StreamState& s = state.stream;
    if (s.stream_mode == StreamMode::plain) {
        state.chunk_file->skip(n);
    } else {
        s.packet_pos = static_cast<std::uint16_t>(s.packet_pos + n);
    }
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
