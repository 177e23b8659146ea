// Reading a chunk plain or packed, and the check value of packed chunks.
#include "varn/packed_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;

// The register change of eight zero bits shifted in after each possible top byte. The data
// bits shifted in at the bottom cannot reach bit 15 within eight steps, so a whole byte is one
// lookup.
constexpr std::array<std::uint16_t, 256> make_crc_table() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned top = 0; top < 256; ++top) {
        unsigned reg = top << 8;
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = (reg & 0x8000u) != 0;
            reg = (reg << 1) & 0xFFFFu;
            if (carry)
                reg ^= kPolynomial;
        }
        table[top] = static_cast<std::uint16_t>(reg);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = make_crc_table();

std::uint16_t feed_byte(std::uint16_t reg, std::uint8_t byte) {
    return static_cast<std::uint16_t>(((reg << 8) | byte) ^ kCrcTable[reg >> 8]);
}

// Reads the next packet into the stream's packet buffer. Its header (unscrambled) h tells the
// form: a run packet holds (h AND 0x7F) + 1 copies of one fill byte, a literal packet h + 1
// scrambled bytes. The check value takes the header and the fill byte or the literal bytes, all
// unscrambled.
void next_packet(ChunkStream& s) {
    ChunkFile& file = *s.file;
    const std::uint8_t mask = s.scramble_mask;

    std::uint8_t h = 0;
    if (!file.read_byte(h))
        s.error = 1;
    h = static_cast<std::uint8_t>(h ^ mask);
    s.crc = feed_byte(s.crc, h);

    const bool run = (h & 0x80) != 0;
    const std::uint16_t length = static_cast<std::uint16_t>(run ? (h & 0x7F) + 1 : h + 1);
    if (run) {
        std::uint8_t fill = 0;
        if (!file.read_byte(fill))
            s.error = 1;
        fill = static_cast<std::uint8_t>(fill ^ mask);
        s.crc = feed_byte(s.crc, fill);
        std::memset(s.packet.data(), fill, length);
    } else {
        const std::span<std::uint8_t> bytes(s.packet.data(), length);
        if (file.read(bytes) < bytes.size())
            s.error = 1;
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(b ^ mask);
        s.crc = crc_feed(s.crc, bytes);
    }
    s.packet_len = length;
    s.packet_pos = 0;
}

}  // namespace

std::uint16_t crc_feed(std::uint16_t reg, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes)
        reg = feed_byte(reg, b);
    return reg;
}

std::uint16_t begin_chunk(ChunkStream& s, ChunkHeader& header) {
    if (!s.file || find_chunk(*s.file, header) != 0)
        return 1;
    s.error = 0;
    if (header.mode == kPackedMode) {
        s.packet_len = 0;
        s.packet_pos = 0;
        s.crc = 0;
        s.mode = StreamMode::packed;
    } else {
        s.mode = StreamMode::plain;
    }
    return 0;
}

std::uint16_t read_chunk(ChunkStream& s, std::span<std::uint8_t> dest) {
    if (!s.file)
        return 1;
    if (s.mode == StreamMode::plain)
        return s.file->read(dest) == dest.size() ? 0 : 1;
    std::size_t done = 0;
    while (done < dest.size()) {
        if (s.error != 0) {
            // The chunk has already failed and every later read fails with it; the bytes are
            // not relied on, so no more packets are pulled from the file.
            std::fill(dest.begin() + static_cast<std::ptrdiff_t>(done), dest.end(), 0);
            break;
        }
        if (s.packet_pos == s.packet_len) {
            next_packet(s);
            continue;
        }
        const std::size_t take =
            std::min<std::size_t>(s.packet_len - s.packet_pos, dest.size() - done);
        std::memcpy(dest.data() + done, s.packet.data() + s.packet_pos, take);
        s.packet_pos = static_cast<std::uint16_t>(s.packet_pos + take);
        done += take;
    }
    return s.error;
}

std::uint16_t end_chunk(ChunkStream& s) {
    if (s.mode == StreamMode::packed) {
        std::uint8_t stored[2] = {0, 0};
        if (!s.file || s.file->read(stored) != 2 || (stored[0] | (stored[1] << 8)) != s.crc) {
            s.error = 1;
        }
    }
    s.mode = StreamMode::plain;
    return s.error;
}

std::uint64_t chunk_capacity(const ChunkStream& s) {
    if (!s.file)
        return 0;
    const std::uint64_t left = s.file->bytes_left();
    if (s.mode == StreamMode::plain)
        return left;
    // Two stored bytes, a run packet, expand to at most 128.
    const std::uint64_t in_packet = s.packet_len - s.packet_pos;
    constexpr std::uint64_t kMostPerByte = kPacketMax / 2;
    if (left > std::numeric_limits<std::uint64_t>::max() / kMostPerByte - kPacketMax) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return in_packet + left * kMostPerByte;
}
