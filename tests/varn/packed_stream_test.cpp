// The chunk stream: plain and packed reads, packet forms, the check value and sticky errors.
#include "varn/packed_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>

#include "memory_files.h"
#include "support/varn_builder.h"
#include "varn/varn_state.h"

using test_support::varn_check;
using test_support::VarnChunk;
using test_support::VarnContainer;
using test_support::VarnPacker;
using varn_test::Reader;

using namespace std::string_literals;

namespace {

constexpr std::uint8_t kMask = YORL_VARN_SCRAMBLE_MASK;

std::uint8_t byte(char c) {
    return static_cast<std::uint8_t>(c);
}

std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A container holding a chunk "DATA" with the given stored data and mode, followed by a chunk
// "NEXT" of 16 bytes with its header, opened in a reader, with "DATA" begun. The file can be cut
// short by some bytes.
struct Stream {
    Reader r;

    Stream(const std::string& stored, std::uint8_t mode, std::size_t cut = 0) {
        VarnContainer c;
        c.chunks = {VarnChunk{"DATA", 0, mode, stored}, VarnChunk{"NEXT", 0, 0, "tail"}};
        std::string bytes = c.bytes();
        r.put("f", bytes.substr(0, bytes.size() - cut));
        r.state.stream.file = open_chunk_file(r.files, "f", four_cc("TSCN"), 1, 1).file;
        ChunkHeader header{four_cc("DATA"), 0, 0};
        EXPECT_FALSE(begin_chunk(r.state.stream, header).failed());
    }
    static Stream packed(const VarnPacker& p) { return Stream(p.finish(), kPackedMode); }

    // Reads n bytes; result receives read_chunk's result.
    std::string read(std::size_t n, std::uint16_t& result) {
        std::vector<std::uint8_t> out(n);
        result = read_chunk(r.state.stream, out);
        return as_text(out);
    }
    std::string read_ok(std::size_t n) {
        std::uint16_t result = 0;
        std::string text = read(n, result);
        EXPECT_EQ(result, 0);
        return text;
    }
};

std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

}  // namespace

TEST(varn_packed_stream, check_value) {
    const struct {
        std::string bytes;
        std::uint16_t check;
    } cases[] = {
        {"", 0x0000},
        {"abc", 0x1EE4},
        {std::string(1, '\0'), 0x0000},
        {"\x7F", 0x007F},
        {"\xFF", 0x00FF},
        // The first two bytes into a zero register come out unchanged.
        {"\x12\x34", 0x1234},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(crc_feed(0, bytes), c.check) << c.bytes;
    }
}

TEST(varn_packed_stream, check_value_agrees_with_bitwise_division) {
    const std::string text = random_bytes(4096, 7);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(crc_feed(0, bytes), varn_check(text));
    // Fed in two parts, the register carries over.
    const std::uint16_t first = crc_feed(0, std::span(bytes).first(1000));
    EXPECT_EQ(crc_feed(first, std::span(bytes).subspan(1000)), varn_check(text));
    EXPECT_EQ(crc_feed(0x1234, std::span(bytes).first(10)), varn_check(text.substr(0, 10), 0x1234));
    // Short runs of bytes from registers with either byte set.
    for (const std::uint16_t reg : std::array<std::uint16_t, 4>{0x0000, 0x00A5, 0x5A00, 0xFFFF}) {
        for (std::size_t n = 0; n <= 13; ++n) {
            EXPECT_EQ(crc_feed(reg, std::span(bytes).subspan(100, n)),
                      varn_check(text.substr(100, n), reg))
                << reg << ", " << n << " bytes";
        }
    }
}

TEST(varn_packed_stream, packet_forms) {
    const std::string literal128 = random_bytes(128, 3);
    const struct {
        const char* name;
        VarnPacker packer;
        std::uint8_t header;  // unscrambled
        std::string expanded;
    } cases[] = {
        {"header 0xFF: 128 copies", VarnPacker().run('x', 128), 0xFF, std::string(128, 'x')},
        {"header 0x80: one copy", VarnPacker().run('y', 1), 0x80, "y"},
        {"header 0x7F: 128 literal bytes", VarnPacker().literal(literal128), 0x7F, literal128},
        {"header 0x00: one literal byte", VarnPacker().literal("z"), 0x00, "z"},
        {"run of a byte with bit 7 set", VarnPacker().run(0xC3, 5), 0x84, std::string(5, '\xC3')},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(byte(c.packer.packets()[0]), c.header ^ kMask) << c.name;
        Stream s = Stream::packed(c.packer);
        EXPECT_EQ(s.read_ok(c.expanded.size()), c.expanded) << c.name;
        EXPECT_FALSE(end_chunk(s.r.state.stream).failed()) << c.name;
    }
}

TEST(varn_packed_stream, records_span_packets_and_packets_span_records) {
    // Three 5-byte records in packets of 4, 1 and 10 bytes.
    VarnPacker p;
    p.literal("abcd").run('e', 1).literal("fghij").run('k', 5);
    Stream s = Stream::packed(p);
    EXPECT_EQ(s.read_ok(5), "abcde");
    EXPECT_EQ(s.read_ok(5), "fghij");
    EXPECT_EQ(s.read_ok(2), "kk");  // the rest of the run waits for the next read
    EXPECT_EQ(s.read_ok(3), "kkk");
    EXPECT_FALSE(end_chunk(s.r.state.stream).failed());
    EXPECT_EQ(s.r.state.stream.mode, StreamMode::plain);
}

TEST(varn_packed_stream, one_read_spans_many_packets) {
    const std::string data = random_bytes(1000, 11) + std::string(700, 'q');
    Stream s = Stream::packed(VarnPacker().data(data, 7));
    EXPECT_EQ(s.read_ok(data.size()), data);
    EXPECT_FALSE(end_chunk(s.r.state.stream).failed());
}

TEST(varn_packed_stream, last_packet_may_hold_bytes_nobody_asks_for) {
    Stream s = Stream::packed(VarnPacker().literal("abcdef"));
    EXPECT_EQ(s.read_ok(2), "ab");
    EXPECT_FALSE(end_chunk(s.r.state.stream).failed());
}

TEST(varn_packed_stream, packet_left_unread_fails_the_check) {
    Stream s = Stream::packed(VarnPacker().literal("abc").literal("def"));
    EXPECT_EQ(s.read_ok(3), "abc");
    EXPECT_EQ(end_chunk(s.r.state.stream).what, VarnFailure::check_value);
}

TEST(varn_packed_stream, zero_byte_read_reads_nothing) {
    Stream s = Stream::packed(VarnPacker().literal("ab"));
    const std::size_t before = s.r.files.bytes_read;
    std::uint16_t result = 9;
    s.read(0, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s.r.state.stream.packet_len, 0);
    EXPECT_EQ(s.r.files.bytes_read, before);
    EXPECT_EQ(s.read_ok(2), "ab");
    EXPECT_FALSE(end_chunk(s.r.state.stream).failed());
}

TEST(varn_packed_stream, wrong_check_value_fails_only_at_the_end) {
    VarnPacker p;
    p.literal("abc").run('d', 4);
    Stream s(p.finish(static_cast<std::uint16_t>(p.check() ^ 1)), kPackedMode);
    EXPECT_EQ(s.read_ok(3), "abc");
    EXPECT_EQ(s.read_ok(4), "dddd");
    EXPECT_EQ(end_chunk(s.r.state.stream).what, VarnFailure::check_value);
}

TEST(varn_packed_stream, missing_check_value_fails) {
    VarnPacker p;
    p.literal("abc");
    Stream s(p.packets() + std::string(1, static_cast<char>(p.check() & 0xFF)), kPackedMode);
    // The next chunk's header follows, so the two bytes read are not the check value.
    EXPECT_EQ(s.read_ok(3), "abc");
    EXPECT_EQ(end_chunk(s.r.state.stream).what, VarnFailure::check_value);
}

TEST(varn_packed_stream, error_is_sticky_until_the_next_chunk) {
    // A literal packet that announces 10 bytes and has 3 before the file ends.
    Reader r;
    VarnContainer c;
    c.chunks = {
        VarnChunk{"OKAY", 0, 2, VarnPacker().literal("ok").finish()},
        VarnChunk{"DATA", 0, 2, VarnPacker().raw(std::string(1, 9 ^ kMask)).raw("abc").packets()}};
    r.put("f", c.bytes());
    r.state.stream.file = open_chunk_file(r.files, "f", four_cc("TSCN"), 1, 1).file;
    ChunkHeader header{four_cc("DATA"), 0, 0};
    ASSERT_FALSE(begin_chunk(r.state.stream, header).failed());
    std::uint8_t out[4];
    EXPECT_EQ(read_chunk(r.state.stream, {out, 2}), 1);
    EXPECT_EQ(read_chunk(r.state.stream, {out, 1}), 1);
    EXPECT_EQ(read_chunk(r.state.stream, {out, 0}), 1);
    EXPECT_EQ(end_chunk(r.state.stream).what, VarnFailure::check_value);

    header = ChunkHeader{four_cc("OKAY"), 0, 0};
    ASSERT_FALSE(begin_chunk(r.state.stream, header).failed());
    EXPECT_FALSE(r.state.stream.failed());
    EXPECT_EQ(read_chunk(r.state.stream, {out, 2}), 0);
    EXPECT_EQ(std::string(out, out + 2), "ok");
    EXPECT_FALSE(end_chunk(r.state.stream).failed());
}

TEST(varn_packed_stream, file_ending_inside_a_run_packet_fails) {
    // The file ends after the packet's header byte.
    Stream s(std::string(1, static_cast<char>(0x85 ^ kMask)), kPackedMode, 16);
    std::uint16_t result = 0;
    s.read(3, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(end_chunk(s.r.state.stream).what, VarnFailure::check_value);
}

TEST(varn_packed_stream, plain_chunk) {
    Stream s("0123456789", 0);
    EXPECT_EQ(s.read_ok(4), "0123");
    const std::size_t before = s.r.files.bytes_read;
    EXPECT_FALSE(end_chunk(s.r.state.stream).failed());
    EXPECT_EQ(s.r.files.bytes_read, before);
    // Reads go on past the chunk's data, into whatever follows.
    EXPECT_EQ(s.read_ok(6), "456789");
}

TEST(varn_packed_stream, short_plain_read_fails_but_end_succeeds) {
    Stream s("0123", 1, 16 + 2);  // without the next chunk and two data bytes
    std::uint16_t result = 0;
    s.read(3, result);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(end_chunk(s.r.state.stream).failed());
}

TEST(varn_packed_stream, only_mode_2_is_packed) {
    for (const int mode : {0, 1, 3, 255}) {
        Stream s("raw!", static_cast<std::uint8_t>(mode));
        EXPECT_EQ(s.r.state.stream.mode, StreamMode::plain) << mode;
        EXPECT_EQ(s.read_ok(4), "raw!") << mode;
    }
}

TEST(varn_packed_stream, missing_chunk_leaves_the_state) {
    Stream s = Stream::packed(VarnPacker().literal("abc"));
    EXPECT_EQ(s.read_ok(1), "a");
    const ChunkStream& stream = s.r.state.stream;
    const StreamMode mode = stream.mode;
    const std::uint16_t packet_len = stream.packet_len;
    const std::uint16_t packet_pos = stream.packet_pos;
    const std::uint16_t crc = stream.crc;
    ChunkHeader header{four_cc("NONE"), 0, 0};
    EXPECT_EQ(begin_chunk(s.r.state.stream, header).what, VarnFailure::missing_chunk);
    EXPECT_EQ(stream.mode, mode);
    EXPECT_EQ(stream.packet_len, packet_len);
    EXPECT_EQ(stream.packet_pos, packet_pos);
    EXPECT_EQ(stream.crc, crc);
    EXPECT_EQ(s.read_ok(2), "bc");
    EXPECT_FALSE(end_chunk(s.r.state.stream).failed());
}

TEST(varn_packed_stream, scramble_mask_given_at_run_time) {
    const auto other = static_cast<std::uint8_t>(kMask ^ 0x21);
    const std::string stored = VarnPacker(other).literal("hello").run('!', 3).finish();
    {
        Stream s(stored, kPackedMode);
        s.r.state.stream.scramble_mask = other;
        EXPECT_EQ(s.read_ok(8), "hello!!!");
        EXPECT_FALSE(end_chunk(s.r.state.stream).failed());
    }
    {
        Stream s(stored, kPackedMode);
        std::uint16_t result = 0;
        // Read with the build's mask, the packets' lengths come out wrong and the read fails.
        const std::string text = s.read(8, result);
        EXPECT_EQ(result, 1);
        EXPECT_NE(text, "hello!!!");
    }
}

TEST(varn_packed_stream, large_reads) {
    const std::string data = random_bytes(300 * 1024, 5);
    {
        Stream s(data, 0);
        std::string read = s.read_ok(10);
        read += s.read_ok(100 * 1024);  // larger than the read-ahead: straight into the record
        read += s.read_ok(data.size() - read.size());
        EXPECT_EQ(read, data);
    }
    {
        Stream s = Stream::packed(VarnPacker().data(data));
        EXPECT_EQ(s.read_ok(data.size()), data);
        EXPECT_FALSE(end_chunk(s.r.state.stream).failed());
    }
}

TEST(varn_packed_stream, reads_of_any_size_give_the_packed_bytes) {
    // Runs and random stretches of every length, packed with small and large packets, read in
    // pieces of random sizes that end anywhere, also across the container's read-ahead: the
    // bytes come back whole. Cut short, the file fails a read; with a wrong check value, only
    // the end fails.
    std::mt19937 random(11);
    std::string data;
    while (data.size() < 200 * 1024) {
        const std::size_t n = 1 + random() % 300;
        if (random() % 2 == 0) {
            data.append(n, static_cast<char>(random() & 0xFF));
        } else {
            data += random_bytes(n, static_cast<unsigned>(random()));
        }
    }
    for (const int max_packet : {1, 7, 128}) {
        SCOPED_TRACE(::testing::Message() << "packets of at most " << max_packet);
        const VarnPacker packer = VarnPacker().data(data, max_packet);
        auto read_all = [&](Stream& s, std::string& read) {
            std::uint16_t result = 0;
            while (read.size() < data.size() && result == 0) {
                const std::size_t n =
                    std::min<std::size_t>(1 + random() % 700, data.size() - read.size());
                read += s.read(n, result);
            }
            return result;
        };
        {
            Stream s = Stream::packed(packer);
            std::string read;
            EXPECT_EQ(read_all(s, read), 0);
            EXPECT_EQ(read, data);
            EXPECT_FALSE(end_chunk(s.r.state.stream).failed());
        }
        {
            Stream s(packer.finish(0x1234), kPackedMode);
            std::string read;
            EXPECT_EQ(read_all(s, read), 0);
            EXPECT_EQ(read, data);
            EXPECT_EQ(end_chunk(s.r.state.stream).what, VarnFailure::check_value);
        }
        {
            // The next chunk (16 bytes), the check value and a part of the last packets gone.
            Stream s(packer.finish(), kPackedMode, 16 + 2 + 1 + random() % 5000);
            std::string read;
            EXPECT_NE(read_all(s, read), 0);
            EXPECT_EQ(end_chunk(s.r.state.stream).what, VarnFailure::check_value);
        }
    }
}

TEST(varn_packed_stream, capacity_bounds_what_a_chunk_can_deliver) {
    Stream plain("0123456789", 0);
    // The data, then the next chunk (header and 4 bytes).
    EXPECT_EQ(chunk_capacity(plain.r.state.stream), 10u + 16u);
    Stream packed = Stream::packed(VarnPacker().run('a', 128));
    // Two packet bytes, two check bytes and the next chunk's 16, each pair expanding to 128.
    EXPECT_EQ(chunk_capacity(packed.r.state.stream), 20u * 64u);
    EXPECT_EQ(packed.read_ok(28), std::string(28, 'a'));
    EXPECT_EQ(chunk_capacity(packed.r.state.stream), 100u + 18u * 64u);
}

TEST(varn_packed_stream, a_walk_reads_as_the_stream_reads_under_any_mask) {
    // Records packed with one mask, then read with it and with others, in reads and passes of
    // any size: the walk delivers what the stream delivers, fails where it fails, and ends its
    // packets where the stream's check value is read.
    std::string data = random_bytes(3000, 11);
    data.replace(500, 900, std::string(900, '\x07'));
    std::mt19937 random(5);
    for (const std::uint8_t packed_with : {std::uint8_t{0x00}, std::uint8_t{0x17}, kMask}) {
        for (const int max_packet : {1, 9, 128}) {
            VarnPacker p(packed_with);
            p.data(data, max_packet);
            // Bytes after the check value, so that walks under other masks go on into them.
            const std::string stored = p.finish() + random_bytes(400, 2);
            const std::vector<std::uint8_t> bytes(stored.begin(), stored.end());
            for (const std::uint8_t mask : {packed_with, std::uint8_t(packed_with ^ 0x01),
                                            std::uint8_t(packed_with ^ 0x55)}) {
                const std::string label = std::to_string(packed_with) + " " +
                                          std::to_string(max_packet) + " read with " +
                                          std::to_string(mask);
                Stream s(stored, kPackedMode);
                s.r.state.stream.scramble_mask = mask;
                const std::uint64_t first_byte = s.r.state.stream.file->position();
                PacketWalk walk(bytes, mask);
                std::size_t asked = 0;
                while (asked < data.size() + 200) {
                    const std::size_t n = 1 + random() % 300;
                    asked += n;
                    std::uint16_t result = 0;
                    const std::string streamed = s.read(n, result);
                    if (random() % 2 == 0) {
                        std::vector<std::uint8_t> walked(n);
                        ASSERT_EQ(walk.take(walked), result == 0) << label << " at " << asked;
                        if (result != 0)
                            break;
                        EXPECT_EQ(as_text(walked), streamed) << label << " at " << asked;
                    } else {
                        ASSERT_EQ(walk.skip(n), result == 0) << label << " at " << asked;
                        if (result != 0)
                            break;
                    }
                    EXPECT_EQ(walk.end(), s.r.state.stream.file->position() - first_byte)
                        << label << " at " << asked;
                }
            }
        }
    }
}

TEST(varn_packed_stream, masks_agreeing_reads_as_the_reader_reads) {
    // Records with long runs and mixed literals, and a reader that asks for a number of bytes,
    // refusing when asked to.
    std::string data;
    for (int i = 0; i < 700; ++i)
        data += static_cast<char>(i % 7 == 0 ? 0 : (i * 37) & 0xFF);
    data += std::string(300, '\x41');
    const auto reading = [](std::size_t bytes, bool refuse = false) {
        return [bytes, refuse](PacketWalk& walk) { return walk.skip(bytes) && !refuse; };
    };
    for (const std::uint8_t mask :
         {std::uint8_t{0x00}, std::uint8_t{0x17}, std::uint8_t{0x66}, std::uint8_t{0x7F}, kMask}) {
        for (const int max_packet : {1, 9, 128}) {
            VarnPacker p(mask);
            p.data(data, max_packet);
            const std::string stored = p.finish();
            // The last packet with three bytes more, which no reader asks for.
            VarnPacker longer(mask);
            longer.data(data.substr(0, data.size() - 1), max_packet).literal(data.back() + "xyz"s);
            const std::string label = std::to_string(mask) + " " + std::to_string(max_packet);
            ScrambleMasks only;
            only.set(mask);
            const struct {
                const char* name;
                std::string stored;
                std::function<bool(PacketWalk&)> read;
                ScrambleMasks expected;
            } cases[] = {
                {"as packed", stored, reading(data.size()), only},
                {"check value changed",
                 p.finish(static_cast<std::uint16_t>(p.check() ^ 0x0100)),
                 reading(data.size()),
                 {}},
                {"bytes after the check value", stored + "after", reading(data.size()), only},
                {"the last packet with bytes no reader asks for", longer.finish() + "x",
                 reading(data.size()), only},
                {"the last packet byte missing",
                 std::string(stored).erase(stored.size() - 3, 1),
                 reading(data.size()),
                 {}},
                {"more packets than the reader takes", stored, reading(data.size() - 300), {}},
                {"the reader refuses what it read", stored, reading(data.size(), true), {}},
                {"no check value", p.packets(), reading(data.size()), {}},
                {"no packets", std::string("\0\0", 2), reading(data.size()), {}},
            };
            for (const auto& c : cases) {
                const std::vector<std::uint8_t> bytes(c.stored.begin(), c.stored.end());
                EXPECT_EQ(masks_agreeing(bytes, c.read), c.expected) << label << " " << c.name;
            }
        }
    }
}

TEST(varn_packed_stream, masks_agreeing_of_run_packets_is_not_every_mask) {
    // 32,767 run packets (65,534 stored bytes) feed every mask's copies back to 0, so their
    // stored bytes and check value alone agree with every mask; read as a reader reads them,
    // each mask's runs have lengths of their own and end elsewhere.
    for (const std::uint8_t mask : {std::uint8_t{0x00}, std::uint8_t{0x17}, kMask}) {
        VarnPacker p(mask);
        for (int i = 0; i < 32767; ++i)
            p.run(static_cast<std::uint8_t>(i), 2);
        ASSERT_EQ(p.packets().size(), 65534u);
        const std::string stored = p.finish();
        const std::vector<std::uint8_t> bytes(stored.begin(), stored.end());
        ScrambleMasks only;
        only.set(mask);
        EXPECT_EQ(
            masks_agreeing(bytes, [&](PacketWalk& walk) { return walk.skip(p.expanded().size()); }),
            only)
            << int{mask};
    }
}
