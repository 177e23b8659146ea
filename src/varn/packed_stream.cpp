// Reading a chunk plain or packed, and the check value of packed chunks.
#include "varn/packed_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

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
// unscrambled. False when the file ended inside the packet.
bool next_packet(ChunkStream& s) {
    ChunkFile& file = *s.file;
    const std::uint8_t mask = s.scramble_mask;

    bool whole = true;
    std::uint8_t h = 0;
    if (!file.read_byte(h))
        whole = false;
    h = static_cast<std::uint8_t>(h ^ mask);
    s.crc = feed_byte(s.crc, h);

    const bool run = (h & 0x80) != 0;
    const std::uint16_t length = static_cast<std::uint16_t>(run ? (h & 0x7F) + 1 : h + 1);
    if (run) {
        std::uint8_t fill = 0;
        if (!file.read_byte(fill))
            whole = false;
        fill = static_cast<std::uint8_t>(fill ^ mask);
        s.crc = feed_byte(s.crc, fill);
        std::memset(s.packet.data(), fill, length);
    } else {
        const std::span<std::uint8_t> bytes(s.packet.data(), length);
        if (file.read(bytes) < bytes.size())
            whole = false;
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(b ^ mask);
        s.crc = crc_feed(s.crc, bytes);
    }
    s.packet_len = length;
    s.packet_pos = 0;
    return whole;
}

// a times b modulo the polynomial, both taken as polynomials of degree below 16.
std::uint16_t multiply(std::uint16_t a, std::uint16_t b) {
    unsigned r = 0;
    for (int bit = 15; bit >= 0; --bit) {
        r <<= 1;
        if ((r & 0x10000u) != 0)
            r = (r & 0xFFFFu) ^ kPolynomial;
        if (((b >> bit) & 1u) != 0)
            r ^= a;
    }
    return static_cast<std::uint16_t>(r);
}

// The register after n copies of byte are fed into 0, in about 2 log n steps: copies(2k) is
// copies(k) moved up by k bytes plus copies(k) again.
std::uint16_t copies_check(std::uint8_t byte, std::uint64_t n) {
    std::uint16_t reg = 0;
    std::uint16_t shift = 1;  // x to the power of 8 times the copies so far
    for (int bit = 63; bit >= 0; --bit) {
        reg = static_cast<std::uint16_t>(multiply(reg, shift) ^ reg);
        shift = multiply(shift, shift);
        if (((n >> bit) & 1u) != 0) {
            reg = feed_byte(reg, byte);
            shift = multiply(shift, 0x100);
        }
    }
    return reg;
}

}  // namespace

bool PacketWalk::next_packet() {
    if (next_ >= stored_.size())
        return false;
    const auto h = static_cast<std::uint8_t>(stored_[next_] ^ mask_);
    run_ = (h & 0x80) != 0;
    pos_ = 0;
    if (run_) {
        if (stored_.size() - next_ < 2)
            return false;
        len_ = static_cast<std::uint16_t>((h & 0x7F) + 1);
        fill_ = static_cast<std::uint8_t>(stored_[next_ + 1] ^ mask_);
        next_ += 2;
        return true;
    }
    len_ = static_cast<std::uint16_t>(h + 1);
    if (stored_.size() - next_ - 1 < len_)
        return false;
    literal_ = next_ + 1;
    next_ += 1 + std::size_t{len_};
    return true;
}

bool PacketWalk::take(std::span<std::uint8_t> dest) {
    std::size_t done = 0;
    while (done < dest.size()) {
        if (pos_ == len_ && !next_packet())
            return false;
        const std::size_t n = std::min<std::size_t>(len_ - pos_, dest.size() - done);
        if (run_) {
            std::memset(dest.data() + done, fill_, n);
        } else {
            const std::uint8_t* from = stored_.data() + literal_ + pos_;
            for (std::size_t i = 0; i < n; ++i)
                dest[done + i] = static_cast<std::uint8_t>(from[i] ^ mask_);
        }
        pos_ = static_cast<std::uint16_t>(pos_ + n);
        done += n;
    }
    return true;
}

bool PacketWalk::skip(std::uint64_t n) {
    while (n > 0) {
        if (pos_ == len_ && !next_packet())
            return false;
        const auto step = static_cast<std::uint16_t>(std::min<std::uint64_t>(len_ - pos_, n));
        pos_ = static_cast<std::uint16_t>(pos_ + step);
        n -= step;
    }
    return true;
}

ScrambleMasks masks_agreeing(std::span<const std::uint8_t> stored,
                             const std::function<bool(PacketWalk&)>& read_records) {
    // Each mask reads the chunk on its own, visiting only the packet headers and the bytes its
    // reader looks at. Where its packets end, the check value follows.
    struct Ending {
        std::size_t end;
        std::uint8_t mask;
    };
    std::vector<Ending> endings;
    for (unsigned mask = 0; mask < kScrambleMasks; ++mask) {
        PacketWalk walk(stored, static_cast<std::uint8_t>(mask));
        if (read_records(walk) && stored.size() - walk.end() >= 2)
            endings.push_back({walk.end(), static_cast<std::uint8_t>(mask)});
    }
    // The check value takes every stored byte of the packets once, in file order, unscrambled:
    // headers, fill bytes and literal bytes alike. So the register of a mask is the register of
    // the bytes as stored plus that of as many copies of the mask, and one pass over the bytes,
    // stopping at each mask's end, serves every mask.
    std::sort(endings.begin(), endings.end(),
              [](const Ending& a, const Ending& b) { return a.end < b.end; });
    ScrambleMasks agreeing;
    std::uint16_t stored_reg = 0;
    std::size_t at = 0;
    for (const Ending& e : endings) {
        for (; at < e.end; ++at)
            stored_reg = feed_byte(stored_reg, stored[at]);
        const auto reg = static_cast<std::uint16_t>(stored_reg ^ copies_check(e.mask, e.end));
        if (reg == (stored[e.end] | (stored[e.end + 1] << 8)))
            agreeing.set(e.mask);
    }
    return agreeing;
}

std::uint16_t crc_feed(std::uint16_t reg, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes)
        reg = feed_byte(reg, b);
    return reg;
}

VarnLoadFailure begin_chunk(ChunkStream& s, ChunkHeader& header) {
    if (!s.file) {
        VarnLoadFailure failure = varn_failure(VarnFailure::missing_chunk);
        failure.chunk = header.id;
        return failure;
    }
    if (VarnLoadFailure failure = find_chunk(*s.file, header); failure.failed())
        return failure;
    s.error_ = 0;
    if (header.mode == kPackedMode) {
        s.packet_len = 0;
        s.packet_pos = 0;
        s.crc = 0;
        s.mode = StreamMode::packed;
    } else {
        s.mode = StreamMode::plain;
    }
    return {};
}

std::uint16_t read_chunk(ChunkStream& s, std::span<std::uint8_t> dest) {
    if (!s.file)
        return 1;
    if (s.mode == StreamMode::plain)
        return s.file->read(dest) == dest.size() ? 0 : 1;
    std::size_t done = 0;
    while (done < dest.size()) {
        if (s.error_ != 0) {
            // The chunk has already failed and every later read fails with it; the bytes are
            // not relied on, so no more packets are pulled from the file.
            std::fill(dest.begin() + static_cast<std::ptrdiff_t>(done), dest.end(), 0);
            break;
        }
        if (s.packet_pos == s.packet_len) {
            if (!next_packet(s))
                s.error_ = 1;
            continue;
        }
        const std::size_t take =
            std::min<std::size_t>(s.packet_len - s.packet_pos, dest.size() - done);
        std::memcpy(dest.data() + done, s.packet.data() + s.packet_pos, take);
        s.packet_pos = static_cast<std::uint16_t>(s.packet_pos + take);
        done += take;
    }
    return s.error_;
}

VarnLoadFailure end_chunk(ChunkStream& s) {
    VarnLoadFailure failure;
    if (s.mode == StreamMode::packed) {
        std::optional<std::uint64_t> at;
        if (s.file && s.error_ == 0)
            at = s.file->position();
        std::uint8_t stored[2] = {0, 0};
        if (!s.file || s.file->read(stored) != 2 || (stored[0] | (stored[1] << 8)) != s.crc) {
            s.error_ = 1;
        }
        if (s.error_ != 0) {
            failure = varn_failure(VarnFailure::check_value);
            failure.chunk = s.chunk_id;
            failure.offset = at;
        }
    }
    s.mode = StreamMode::plain;
    return failure;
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
