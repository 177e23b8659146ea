// Reordering the terrain. A column-by-column walk of the row-by-row grid would touch a new cache
// line for every square, so the work goes in square tiles. Where the processor has byte shuffles
// (SSSE3), a tile of 16 x 16 squares is turned into letters sixteen codes at a time and
// transposed in registers; elsewhere, and at the edges of the map, squares go one at a time.
#include "kolt/terrain_grid.h"

#include <algorithm>
#include <array>
#include <vector>

#include "kolt/kolt_cursor.h"
#include "model/yorl_data.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t kCodeBytes = 2;

// The map letter of every 16-bit terrain code, made once from the model's own mapping and never
// changed afterwards (so it is safe to read from several conversions at once).
const std::vector<char>& terrain_letters() {
    static const std::vector<char> letters = [] {
        std::vector<char> table(65536);
        for (std::size_t code = 0; code < table.size(); ++code)
            table[code] = terrain_letter(static_cast<std::uint16_t>(code));
        return table;
    }();
    return letters;
}

void place_plain(const std::uint8_t* codes, std::size_t first_column, std::size_t columns,
                 std::size_t width, std::size_t height, std::size_t first_row, char* grid) {
    constexpr std::size_t kTile = 32;
    const char* letters = terrain_letters().data();
    for (std::size_t r0 = first_row; r0 < height; r0 += kTile) {
        const std::size_t r1 = std::min(r0 + kTile, height);
        for (std::size_t c = 0; c < columns; ++c) {
            const std::uint8_t* code = codes + (c * height + r0) * kCodeBytes;
            char* square = grid + r0 * width + first_column + c;
            for (std::size_t r = r0; r < r1; ++r) {
                *square = letters[kolt_be16(code)];
                code += kCodeBytes;
                square += width;
            }
        }
    }
}

#if defined(__x86_64__)

// The letters of the codes 0x40 to 0x7F, one table of 16 per high nibble of the low byte, with 0
// for a code the model does not know. Usable only when no other code has a letter.
struct ShuffleTables {
    std::array<std::array<std::uint8_t, 16>, 4> letters{};
    bool usable = true;
};

const ShuffleTables& shuffle_tables() {
    static const ShuffleTables tables = [] {
        ShuffleTables t;
        for (std::uint32_t code = 0; code < 65536; ++code) {
            const char letter = terrain_letter(static_cast<std::uint16_t>(code));
            const bool covered = code >= 0x40 && code < 0x80;
            if (covered) {
                t.letters[(code >> 4) - 4][code & 15] =
                    letter == '?' ? 0 : static_cast<std::uint8_t>(letter);
            } else if (letter != '?') {
                t.usable = false;
            }
        }
        return t;
    }();
    return tables;
}

bool has_shuffles() {
    static const bool has = __builtin_cpu_supports("ssse3") && shuffle_tables().usable;
    return has;
}

struct Letters16 {
    __m128i table[4];
};

// The letters of 16 big-endian codes.
__attribute__((target("ssse3"))) __m128i letters_of(const std::uint8_t* code,
                                                    const Letters16& t) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(code));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(code + 16));
    const __m128i low_byte = _mm_set1_epi16(0x00FF);
    // A 16-bit lane holds the code's high byte in its low half and its low byte in its high half.
    const __m128i low = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
    const __m128i high = _mm_packus_epi16(_mm_and_si128(a, low_byte), _mm_and_si128(b, low_byte));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i low_nibble = _mm_and_si128(low, nibble);
    const __m128i high_nibble = _mm_and_si128(_mm_srli_epi16(low, 4), nibble);
    __m128i letter = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
        const __m128i in_table = _mm_cmpeq_epi8(high_nibble, _mm_set1_epi8(static_cast<char>(4 + k)));
        letter = _mm_or_si128(letter,
                              _mm_and_si128(in_table, _mm_shuffle_epi8(t.table[k], low_nibble)));
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i known = _mm_andnot_si128(_mm_cmpeq_epi8(letter, zero), _mm_cmpeq_epi8(high, zero));
    return _mm_or_si128(_mm_and_si128(known, letter), _mm_andnot_si128(known, _mm_set1_epi8('?')));
}

// Columns c .. c + 15 of rows r0 .. r0 + 15: the letters of each column, transposed into rows.
__attribute__((target("ssse3"))) void place_tile(const std::uint8_t* codes, std::size_t height,
                                                 std::size_t r0, char* row0, std::size_t width,
                                                 const Letters16& t) {
    __m128i v[16];
    for (std::size_t c = 0; c < 16; ++c) v[c] = letters_of(codes + (c * height + r0) * kCodeBytes, t);
    // Four rounds of interleaving, of bytes, pairs, quads and halves: v[c] byte j ends in row j,
    // column c.
    __m128i b[16], q[16], d[16];
    for (int i = 0; i < 8; ++i) {
        b[2 * i] = _mm_unpacklo_epi8(v[2 * i], v[2 * i + 1]);
        b[2 * i + 1] = _mm_unpackhi_epi8(v[2 * i], v[2 * i + 1]);
    }
    for (int g = 0; g < 4; ++g) {
        q[4 * g + 0] = _mm_unpacklo_epi16(b[4 * g], b[4 * g + 2]);
        q[4 * g + 1] = _mm_unpackhi_epi16(b[4 * g], b[4 * g + 2]);
        q[4 * g + 2] = _mm_unpacklo_epi16(b[4 * g + 1], b[4 * g + 3]);
        q[4 * g + 3] = _mm_unpackhi_epi16(b[4 * g + 1], b[4 * g + 3]);
    }
    for (int half = 0; half < 2; ++half) {
        for (int m = 0; m < 4; ++m) {
            const __m128i left = q[8 * half + m];
            const __m128i right = q[8 * half + 4 + m];
            d[8 * half + 2 * m] = _mm_unpacklo_epi32(left, right);
            d[8 * half + 2 * m + 1] = _mm_unpackhi_epi32(left, right);
        }
    }
    for (int k = 0; k < 8; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row0 + (2 * k) * width),
                         _mm_unpacklo_epi64(d[k], d[8 + k]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row0 + (2 * k + 1) * width),
                         _mm_unpackhi_epi64(d[k], d[8 + k]));
    }
}

// Groups of 16 columns in 16 x 16 tiles, row band by row band, so that the tiles of neighbouring
// groups complete each row's cache lines together; the rows below the last whole band one square
// at a time. Returns the number of columns placed.
__attribute__((target("ssse3"))) std::size_t place_tiles(const std::uint8_t* codes,
                                                         std::size_t first_column,
                                                         std::size_t columns, std::size_t width,
                                                         std::size_t height, char* grid) {
    const ShuffleTables& tables = shuffle_tables();
    Letters16 t;
    for (int k = 0; k < 4; ++k)
        t.table[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.letters[k].data()));
    const std::size_t whole_rows = height - height % 16;
    const std::size_t tiled = columns - columns % 16;
    for (std::size_t r0 = 0; r0 < whole_rows; r0 += 16) {
        char* row0 = grid + r0 * width + first_column;
        for (std::size_t c = 0; c < tiled; c += 16)
            place_tile(codes + c * height * kCodeBytes, height, r0, row0 + c, width, t);
    }
    place_plain(codes, first_column, tiled, width, height, whole_rows, grid);
    return tiled;
}

#endif

}  // namespace

void place_terrain_columns_plain(const std::uint8_t* codes, std::size_t first_column,
                                 std::size_t columns, std::size_t width, std::size_t height,
                                 char* grid) {
    place_plain(codes, first_column, columns, width, height, 0, grid);
}

void place_terrain_columns(const std::uint8_t* codes, std::size_t first_column,
                           std::size_t columns, std::size_t width, std::size_t height, char* grid) {
    std::size_t done = 0;
#if defined(__x86_64__)
    if (has_shuffles())
        done = place_tiles(codes, first_column, columns, width, height, grid);
#endif
    place_plain(codes + done * height * kCodeBytes, first_column + done, columns - done, width,
                height, 0, grid);
}
