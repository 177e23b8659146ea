// Reordering terrain columns into the row-by-row grid: every square gets the letter of its own
// code, whatever the map's size, on the fast way and the plain way alike.
#include "kolt/terrain_grid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/yorl_data.h"

namespace {

struct Strip {
    std::size_t width;         // of the whole grid
    std::size_t height;
    std::size_t first_column;  // of the strip
    std::size_t columns;
};

using Place = void (*)(const std::uint8_t*, std::size_t, std::size_t, std::size_t, std::size_t,
                       char*);

// Random codes, half of them ones the model knows, the rest anything, high byte included.
std::vector<std::uint8_t> random_codes(std::size_t count, std::mt19937& rng) {
    static const std::uint16_t known[] = {'C', 'D', 'E', 'K', 'M', 'N', 'P', 'S', 'f', 'h', 'r',
                                          's', 0x0143, 0x4300, 0x7F, 0x40, 0};
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t code = rng() % 2 == 0
                                       ? known[rng() % std::size(known)]
                                       : static_cast<std::uint16_t>(rng());
        bytes.push_back(static_cast<std::uint8_t>(code >> 8));
        bytes.push_back(static_cast<std::uint8_t>(code & 0xFF));
    }
    return bytes;
}

void check_strip(const Strip& s, Place place, std::mt19937& rng) {
    const std::vector<std::uint8_t> codes = random_codes(s.columns * s.height, rng);
    std::string grid(s.width * s.height, '.');
    place(codes.data(), s.first_column, s.columns, s.width, s.height, grid.data());
    for (std::size_t row = 0; row < s.height; ++row) {
        for (std::size_t col = 0; col < s.width; ++col) {
            char want = '.';  // outside the strip: untouched
            if (col >= s.first_column && col < s.first_column + s.columns) {
                const std::size_t at = ((col - s.first_column) * s.height + row) * 2;
                want = terrain_letter(static_cast<std::uint16_t>(codes[at] << 8 | codes[at + 1]));
            }
            ASSERT_EQ(grid[row * s.width + col], want) << "row " << row << " column " << col;
        }
    }
}

TEST(terrain_grid, every_square_gets_its_own_letter) {
    // Whole 16 x 16 tiles, ragged edges in both directions, strips narrower than a tile, strips
    // in the middle of a wider grid, and rows on 16-byte boundaries that take whole cache lines
    // of 64 columns (with tiles and single squares left over).
    const Strip strips[] = {{16, 16, 0, 16},   {32, 48, 0, 32},  {17, 33, 0, 17},
                            {37, 53, 0, 37},   {100, 40, 0, 100}, {5, 100, 0, 5},
                            {1, 1, 0, 1},      {64, 20, 16, 32},  {70, 31, 3, 45},
                            {128, 33, 0, 128}, {256, 20, 64, 83}, {64, 16, 0, 64}};
    const std::pair<const char*, Place> ways[] = {{"fast", place_terrain_columns},
                                                  {"plain", place_terrain_columns_plain}};
    std::mt19937 rng(11);
    for (const auto& [name, place] : ways) {
        for (const Strip& s : strips) {
            SCOPED_TRACE(testing::Message() << name << " " << s.width << " x " << s.height
                                            << " columns " << s.first_column << "+" << s.columns);
            check_strip(s, place, rng);
        }
    }
}

TEST(terrain_grid, every_code_gets_the_models_letter) {
    // All 65,536 codes, in one tile-shaped strip of 256 columns of 256 rows.
    std::vector<std::uint8_t> codes;
    for (std::uint32_t code = 0; code < 65536; ++code) {
        codes.push_back(static_cast<std::uint8_t>(code >> 8));
        codes.push_back(static_cast<std::uint8_t>(code & 0xFF));
    }
    std::string grid(65536, '.');
    place_terrain_columns(codes.data(), 0, 256, 256, 256, grid.data());
    for (std::uint32_t code = 0; code < 65536; ++code) {
        const std::size_t column = code / 256;
        const std::size_t row = code % 256;
        ASSERT_EQ(grid[row * 256 + column], terrain_letter(static_cast<std::uint16_t>(code)))
            << code;
    }
}

}  // namespace
