// The six KOLT primitive readers over the in-memory cursor and through a window onto a source.
#include "kolt/kolt_cursor.h"

#include <gtest/gtest.h>

#include <string>

#include "support/piece_source.h"

using namespace std::string_literals;

// 0x0000012C is 300, four 0xFF bytes are -1 in two's complement, and 0x80000000 is the lowest
// value an int32 has. The fourth read finds the twelve bytes used up and returns false.
TEST(kolt_primitives, int32_is_big_endian_and_signed) {
    // The s suffix gives the string its full length. Built from a plain char pointer it would stop
    // at the first zero byte and be empty.
    const std::string bytes = "\x00\x00\x01\x2C\xFF\xFF\xFF\xFF\x80\x00\x00\x00"s;
    KoltCursor in(bytes);
    std::int32_t v = 0;
    ASSERT_TRUE(read_int32(v, in));
    EXPECT_EQ(v, 300);
    ASSERT_TRUE(read_int32(v, in));
    EXPECT_EQ(v, -1);
    ASSERT_TRUE(read_int32(v, in));
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_FALSE(read_int32(v, in));
}

// The reader must see all four bytes before it moves the cursor, so a caller can still tell where
// the short value began.
TEST(kolt_primitives, int32_fails_when_the_four_bytes_are_not_all_there) {
    const std::string bytes = "\x00\x00\x01"s;
    KoltCursor in(bytes);
    std::int32_t v = 0;
    EXPECT_FALSE(read_int32(v, in));
    EXPECT_EQ(in.remaining(), 3u);  // nothing consumed
}

// 0xE9 is 233, above the range of a signed char, so a reader that went through a signed type would
// show up here.
TEST(kolt_primitives, byte_as_stored_and_fails_at_the_end) {
    const std::string bytes = "\xE9"s;
    KoltCursor in(bytes);
    std::uint8_t b = 0;
    ASSERT_TRUE(read_byte(b, in));
    EXPECT_EQ(b, 0xE9);
    EXPECT_FALSE(read_byte(b, in));
}

// 0xFFFE must come out as 65534, not -2. The single byte left at the end is half a value, so the
// third read fails.
TEST(kolt_primitives, int16_is_big_endian_and_unsigned) {
    const std::string bytes = "\x00\x43\xFF\xFE\x01"s;
    KoltCursor in(bytes);
    std::uint16_t v = 0;
    ASSERT_TRUE(read_int16(v, in));
    EXPECT_EQ(v, 0x43);
    ASSERT_TRUE(read_int16(v, in));
    EXPECT_EQ(v, 0xFFFE);
    EXPECT_FALSE(read_int16(v, in));
}

// The file stores x before y, but packed() puts y in the high half: 7 * 65536 + 3 is 0x00070003.
// Read as one big-endian number, the same four bytes would give 0x00030007 instead.
TEST(kolt_primitives, location_is_column_then_row) {
    const std::string bytes = "\x00\x03\x00\x07"s;
    KoltCursor in(bytes);
    Loc loc;
    ASSERT_TRUE(read_loc(loc, in));
    EXPECT_EQ(loc.x, 3);
    EXPECT_EQ(loc.y, 7);
    EXPECT_EQ(loc.packed(), 0x00070003u);
}

// The first half, 3, is readable by itself. A reader that stored it straight into the destination
// would leave {3, 9}, so both halves have to be read before either is assigned.
TEST(kolt_primitives, location_cut_after_its_first_half_fails_and_keeps_the_destination) {
    const std::string bytes = "\x00\x03"s;
    KoltCursor in(bytes);
    Loc loc{9, 9};
    EXPECT_FALSE(read_loc(loc, in));
    EXPECT_EQ(loc, (Loc{9, 9}));
}

// The two bytes after the first triple are one short of another, so the second read fails.
TEST(kolt_primitives, colour_triple_in_file_order) {
    const std::string bytes = "\x0A\x14\x1E\x01\x02"s;
    KoltCursor in(bytes);
    KoltRgb c;
    ASSERT_TRUE(read_rgb(c, in));
    EXPECT_EQ(c.r, 10);
    EXPECT_EQ(c.g, 20);
    EXPECT_EQ(c.b, 30);
    EXPECT_FALSE(read_rgb(c, in));
}

// A zero length is a success that clears the destination: "old" must not survive it. Four bytes go
// for the length and XYZ stays unread.
TEST(kolt_primitives, string_of_length_zero_is_no_string_and_consumes_nothing_more) {
    const std::string bytes = "\x00\x00\x00\x00XYZ"s;
    KoltCursor in(bytes);
    KoltString s = std::string("old");
    ASSERT_FALSE(read_string(s, in, KoltField::unit_name).failed());
    EXPECT_FALSE(s.has_value());
    EXPECT_EQ(in.remaining(), 3u);
}

// The stored length, 5, counts the zero byte after HCDB. read_string keeps that byte and kolt_text
// drops it; the exclamation mark belongs to whatever follows.
TEST(kolt_primitives, string_holds_exactly_the_stored_bytes_with_the_terminator) {
    const std::string bytes = "\x00\x00\x00\x05HCDB\x00!"s;
    KoltCursor in(bytes);
    KoltString s;
    ASSERT_FALSE(read_string(s, in, KoltField::unit_name).failed());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(*s, "HCDB\0"s);
    EXPECT_EQ(kolt_text(s), "HCDB");
    EXPECT_EQ(in.remaining(), 1u);
}

// After the skip three bytes are left, one too few for a length. This failure keeps the old
// destination, unlike a length that was read and then refused, which empties it.
TEST(kolt_primitives, string_length_cut_short_fails_and_leaves_the_destination) {
    const std::string bytes = "\x05\x00\x00\x00"s;
    KoltCursor in(bytes);
    in.skip(1);
    KoltString s = std::string("kept");
    const KoltFailure failure = read_string(s, in, KoltField::description);
    EXPECT_EQ(failure.kind, KoltFailureKind::stream_ends);
    EXPECT_EQ(failure.offset, 1u);  // where reading stopped: nothing of the length was taken
    EXPECT_EQ(s, std::string("kept"));
}

TEST(kolt_primitives, string_lengths_that_cannot_be_are_refused_with_their_value_and_offset) {
    // The product's rule: the length is checked before anything is allocated, and the failure
    // names the string's length, its value, its offset and the bytes left after it.
    const struct {
        const char* name;
        // Some literals are split because a hex escape takes as many hex digits as follow it:
        // written in one piece, the a, b and c of "abc" would join the \xFF before them.
        std::string bytes;  // one byte before the length, so that its offset is 1
        KoltFailureKind kind;
        std::int64_t value;
        // For beyond_file this counts the bytes after the length, 4 for HCDB. For a negative
        // length it is 0, even where eight bytes follow.
        std::uint64_t left;
    } cases[] = {
        {"shorter than its length", "-\x00\x00\x00\x09HCDB"s, KoltFailureKind::beyond_file, 9, 4},
        {"one byte short", "-\x00\x00\x00\x05HCDB"s, KoltFailureKind::beyond_file, 5, 4},
        {"two gigabytes",
         "-\x7F\xFF\xFF\xFF"
         "abc"s,
         KoltFailureKind::beyond_file, INT32_MAX, 3},
        {"negative",
         "-\xFF\xFF\xFF\xFE"
         "abcdefgh"s,
         KoltFailureKind::negative, -2, 0},
        {"most negative", "-\x80\x00\x00\x00"s, KoltFailureKind::negative, INT32_MIN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KoltCursor in(c.bytes);
        ASSERT_TRUE(in.skip(1));
        KoltString s = std::string("old");
        const KoltFailure failure = read_string(s, in, KoltField::loc_string);
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.field, KoltField::loc_string);
        EXPECT_EQ(failure.value, c.value);
        // The offset is that of the length's first byte, not of the position after its four bytes.
        EXPECT_EQ(failure.offset, 1u);
        EXPECT_EQ(failure.left, c.left);
        // Once a length has been read and refused, the old text is gone, so a caller can't mistake
        // "old" for the file's content.
        EXPECT_FALSE(s.has_value());
    }
}

// An absent string and one holding just a terminator both give empty text. In "ab\0cd" the bytes
// after the zero are stored but are not part of the text.
TEST(kolt_primitives, text_of_a_string_ends_at_its_first_zero_or_at_its_stored_bytes) {
    EXPECT_EQ(kolt_text(KoltString{}), "");
    EXPECT_EQ(kolt_text(KoltString{"ab\0cd"s}), "ab");
    EXPECT_EQ(kolt_text(KoltString{"abc"s}), "abc");  // no terminator: never read past it
    EXPECT_EQ(kolt_text(KoltString{"\0"s}), "");
}

// The five values take 4 + 1 + 2 + 4 + 3 = 14 bytes. A reader that consumed one byte too many or
// too few would shift all the values after it.
TEST(kolt_primitives, reads_follow_each_other_back_to_back) {
    const std::string bytes =
        "\x00\x00\x00\x02"
        "\x07"
        "\x00\x44"
        "\x00\x01\x00\x02"
        "\x01\x02\x03"s;
    KoltCursor in(bytes);
    std::int32_t i = 0;
    std::uint8_t b = 0;
    std::uint16_t h = 0;
    Loc loc;
    KoltRgb c;
    // && runs the reads from left to right and stops at the first failure, so the order here must
    // match the order of the bytes.
    ASSERT_TRUE(read_int32(i, in) && read_byte(b, in) && read_int16(h, in) && read_loc(loc, in) &&
                read_rgb(c, in));
    EXPECT_EQ(i, 2);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(h, 0x44);
    EXPECT_EQ(loc, (Loc{1, 2}));
    EXPECT_EQ(c.b, 3);
    EXPECT_EQ(in.remaining(), 0u);
}

// With ten bytes left, two items of four fit and three, needing twelve, do not. Zero and negative
// counts pass, so fits() alone does not rule out a negative count. Two billion items need
// 8,000,000,000 bytes, more than a 32-bit product can hold.
TEST(kolt_cursor, fits_checks_a_count_against_the_bytes_left) {
    const std::string bytes = "0123456789"s;
    KoltCursor in(bytes);
    EXPECT_TRUE(in.fits(0, 4));
    EXPECT_TRUE(in.fits(-5, 4));
    EXPECT_TRUE(in.fits(2, 4));
    EXPECT_FALSE(in.fits(3, 4));
    EXPECT_FALSE(in.fits(2'000'000'000, 4));
    // Skipping exactly to the end is allowed. From there one more byte is refused, while a skip of
    // zero still succeeds.
    EXPECT_TRUE(in.skip(10));
    EXPECT_FALSE(in.skip(1));
    EXPECT_TRUE(in.skip(0));
}

// A default string_view has a null data pointer, so these calls must settle their answers from the
// length alone.
TEST(kolt_cursor, empty_input_reads_nothing) {
    KoltCursor in(std::string_view{});
    std::int32_t v = 0;
    EXPECT_FALSE(read_int32(v, in));
    EXPECT_TRUE(in.skip(0));
    EXPECT_TRUE(in.fits(0, 4));
}

using test_support::PieceSource;

TEST(kolt_window, primitives_read_the_same_through_any_window) {
    // Every value straddles window edges for some window size; a string longer than the window
    // grows it for that one take.
    const std::string bytes =
        "\x00\x00\x01\x2C\xE9\xBE\xEF\x00\x05\x00\x07\x01\x02\x03\x00\x00\x00\x0Btwelve bytes"
        "\xFF\xFF\xFF\xFF"s;
    // The smallest windows can't hold even one int32, while 64 holds all 34 bytes at once.
    for (const std::size_t window : {1u, 2u, 3u, 5u, 8u, 64u}) {
        for (const std::size_t piece : {1u, 3u, 100u}) {
            SCOPED_TRACE(::testing::Message() << "window " << window << ", piece " << piece);
            PieceSource source(bytes, piece);
            KoltCursor in(source, window);
            // The count covers the whole source, not just what the window holds.
            EXPECT_EQ(in.remaining(), bytes.size());
            std::int32_t i32 = 0;
            std::uint8_t byte = 0;
            std::uint16_t u16 = 0;
            Loc loc;
            KoltRgb rgb;
            KoltString text;
            ASSERT_TRUE(read_int32(i32, in));
            EXPECT_EQ(i32, 300);
            ASSERT_TRUE(read_byte(byte, in));
            EXPECT_EQ(byte, 0xE9);
            ASSERT_TRUE(read_int16(u16, in));
            EXPECT_EQ(u16, 0xBEEF);
            ASSERT_TRUE(read_loc(loc, in));
            EXPECT_EQ(loc.x, 5);
            EXPECT_EQ(loc.y, 7);
            ASSERT_TRUE(read_rgb(rgb, in));
            EXPECT_EQ(rgb.b, 3);
            ASSERT_FALSE(read_string(text, in, KoltField::unit_name).failed());
            // The stored length is 11, one less than the twelve characters in the data, so the
            // final s is left for the skip below.
            EXPECT_EQ(text, "twelve byte");
            EXPECT_TRUE(in.skip(1));  // the string's last byte
            // Four bytes remain: one item of four fits and two do not, whatever the window size.
            EXPECT_TRUE(in.fits(1, 4));
            EXPECT_FALSE(in.fits(2, 4));
            ASSERT_TRUE(read_int32(i32, in));
            EXPECT_EQ(i32, -1);
            EXPECT_FALSE(read_byte(byte, in));
            EXPECT_EQ(in.remaining(), 0u);
        }
    }
}

TEST(kolt_window, skips_across_windows_and_refuses_to_pass_the_end) {
    // The pattern repeats every 251 bytes, which is no multiple of the window's 16, so a read that
    // lands one window off gives a different value.
    std::string bytes(1000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    PieceSource source(bytes, 7);
    KoltCursor in(source, 16);
    // One byte too many refuses the whole skip; it does not stop at the end.
    EXPECT_FALSE(in.skip(1001));
    EXPECT_EQ(in.remaining(), 1000u);  // nothing consumed
    ASSERT_TRUE(in.skip(500));
    std::uint8_t b = 0;
    ASSERT_TRUE(read_byte(b, in));
    EXPECT_EQ(b, 500 % 251);
    // 500 bytes were skipped and one read, so 499 is exactly the rest. Its last byte, rest[498],
    // is byte 999 of the source, with value 246.
    const std::uint8_t* rest = in.take(499);  // more than the window: it grows
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest[498], 999 % 251);
    EXPECT_EQ(in.take(1), nullptr);
}

// Six of the twelve bytes arrive: the first number is whole and the second has two of its four
// bytes. The read after that failure must fail as well, not resume at some later position.
TEST(kolt_window, a_source_that_ends_early_fails_the_take_that_needs_the_missing_bytes) {
    const std::string bytes = "\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x03"s;
    PieceSource source(bytes, 100, 6);  // the file lost its last six bytes while it was read
    KoltCursor in(source, 4);
    std::int32_t v = 0;
    ASSERT_TRUE(read_int32(v, in));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(read_int32(v, in));
    EXPECT_FALSE(read_int32(v, in));
}
