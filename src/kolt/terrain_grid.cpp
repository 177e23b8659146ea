// Reordering the terrain. A column-by-column walk of the row-by-row grid would touch a new cache
// line for every square, so the work goes in square tiles. Where the processor has byte shuffles
// (SSSE3), a tile of 16 x 16 squares is turned into letters sixteen codes at a time and
// transposed in registers; elsewhere, and at the edges of the map, squares go one at a time.
#include "kolt/terrain_grid.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

// A perfect hash of the codes the model knows into 16 slots, for byte shuffles: a code below 256
// goes to slot (low nibble + offset[high nibble]) mod 16, where the slot's code and letter are;
// any other code finds a slot holding another code, or "?". Codes of 256 and more are seen as 0
// or 255, so those two must be unknown. Usable only when such offsets exist.
struct ShuffleTables {
    std::array<std::uint8_t, 16> offsets{};
    std::array<std::uint8_t, 16> codes{};
    std::array<std::uint8_t, 16> letters{};
    bool usable = false;
};

// Chooses an offset for each high nibble from `nibble` on, so that no two known codes share a
// slot; the taken slots are marked in `taken`.
bool choose_offsets(const std::array<std::uint16_t, 16>& low_nibbles_of, std::size_t nibble,
                    std::uint16_t taken, ShuffleTables& t) {
    if (nibble == 16) return true;
    const std::uint16_t lows = low_nibbles_of[nibble];
    if (lows == 0) return choose_offsets(low_nibbles_of, nibble + 1, taken, t);
    for (unsigned offset = 0; offset < 16; ++offset) {
        // The slots of this nibble's codes: its low nibbles rotated by offset.
        const auto slots = static_cast<std::uint16_t>((lows << offset) | (lows >> (16 - offset)));
        if ((slots & taken) != 0) continue;
        t.offsets[nibble] = static_cast<std::uint8_t>(offset);
        if (choose_offsets(low_nibbles_of, nibble + 1, taken | slots, t)) return true;
    }
    return false;
}

const ShuffleTables& shuffle_tables() {
    static const ShuffleTables tables = [] {
        ShuffleTables t;
        t.letters.fill('?');
        std::array<std::uint16_t, 16> low_nibbles_of{};
        for (std::uint32_t code = 0; code < 65536; ++code) {
            const char letter = terrain_letter(static_cast<std::uint16_t>(code));
            if (letter == '?') continue;
            if (code == 0 || code >= 255) return t;  // out of the hash's reach
            low_nibbles_of[code >> 4] |= static_cast<std::uint16_t>(1u << (code & 15));
        }
        if (!choose_offsets(low_nibbles_of, 0, 0, t)) return t;
        for (std::uint32_t code = 1; code < 255; ++code) {
            const char letter = terrain_letter(static_cast<std::uint16_t>(code));
            if (letter == '?') continue;
            const std::size_t slot = ((code & 15) + t.offsets[code >> 4]) & 15;
            t.codes[slot] = static_cast<std::uint8_t>(code);
            t.letters[slot] = static_cast<std::uint8_t>(letter);
        }
        t.usable = true;
        return t;
    }();
    return tables;
}

bool has_shuffles() {
    static const bool has = __builtin_cpu_supports("ssse3") && shuffle_tables().usable;
    return has;
}

// The hash tables and constants, in registers.
struct Letters16 {
    __m128i offsets;
    __m128i codes;
    __m128i letters;
    __m128i swap;      // swaps the bytes of each 16-bit lane
    __m128i nibble;    // 0x0F in every byte
    __m128i question;  // "?" in every byte
};

// The letters of 16 big-endian codes.
__attribute__((target("ssse3"))) __m128i letters_of(const std::uint8_t* code,
                                                    const Letters16& t) {
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(code)), t.swap);
    const __m128i b =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(code + 16)), t.swap);
    // One byte per code: the code itself below 256, 0 or 255 above (saturation).
    const __m128i low = _mm_packus_epi16(a, b);
    const __m128i low_nibble = _mm_and_si128(low, t.nibble);
    const __m128i high_nibble = _mm_and_si128(_mm_srli_epi16(low, 4), t.nibble);
    const __m128i slot =
        _mm_and_si128(_mm_add_epi8(low_nibble, _mm_shuffle_epi8(t.offsets, high_nibble)), t.nibble);
    const __m128i known = _mm_cmpeq_epi8(_mm_shuffle_epi8(t.codes, slot), low);
    return _mm_or_si128(_mm_and_si128(known, _mm_shuffle_epi8(t.letters, slot)),
                        _mm_andnot_si128(known, t.question));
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

constexpr std::size_t kLine = 64;  // bytes of a cache line

// Groups of 16 columns in 16 x 16 tiles, row band by row band, so that the tiles of neighbouring
// groups complete each row's cache lines together; the rows below the last whole band one square
// at a time. Returns the number of columns placed.
__attribute__((target("ssse3"))) std::size_t place_tiles(const std::uint8_t* codes,
                                                         std::size_t first_column,
                                                         std::size_t columns, std::size_t width,
                                                         std::size_t height, char* grid) {
    const ShuffleTables& tables = shuffle_tables();
    const auto load = [](const std::array<std::uint8_t, 16>& bytes) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
    };
    const Letters16 t{load(tables.offsets),
                      load(tables.codes),
                      load(tables.letters),
                      _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14),
                      _mm_set1_epi8(0x0F),
                      _mm_set1_epi8('?')};
    const std::size_t whole_rows = height - height % 16;
    const std::size_t tiled = columns - columns % 16;
    // Where rows start on 16-byte boundaries, 64 columns at a time go through a small buffer and
    // then to memory in whole cache lines that skip the cache: the grid's memory is not read first
    // (as any write to part of a line must), which halves the memory traffic of the grid.
    const bool whole_lines = reinterpret_cast<std::uintptr_t>(grid) % 16 == 0 &&
                             width % 16 == 0 && first_column % 16 == 0;
    const std::size_t lined = whole_lines ? columns - columns % kLine : 0;
    for (std::size_t r0 = 0; r0 < whole_rows; r0 += 16) {
        char* row0 = grid + r0 * width + first_column;
        for (std::size_t c = 0; c < lined; c += kLine) {
            alignas(64) char band[16][kLine];
            for (std::size_t k = 0; k < kLine; k += 16)
                place_tile(codes + (c + k) * height * kCodeBytes, height, r0, &band[0][k], kLine, t);
            for (std::size_t r = 0; r < 16; ++r) {
                auto* to = reinterpret_cast<__m128i*>(row0 + r * width + c);
                const auto* from = reinterpret_cast<const __m128i*>(band[r]);
                for (std::size_t q = 0; q < kLine / 16; ++q) _mm_stream_si128(to + q, from[q]);
            }
        }
        for (std::size_t c = lined; c < tiled; c += 16)
            place_tile(codes + c * height * kCodeBytes, height, r0, row0 + c, width, t);
    }
    if (lined > 0) _mm_sfence();  // the streamed lines are in memory before the grid is read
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
