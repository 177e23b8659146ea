// Reordering terrain columns into the row-by-row grid: every square gets the letter of its own
// code, whatever the map's size, and squares outside the strip stay untouched.
#include "kolt/terrain_grid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/yorl_data.h"

namespace {

struct Strip {
    std::size_t width;  // of the whole grid
    std::size_t height;
    std::size_t first_column;  // of the strip
    std::size_t columns;
};

// Random codes, half of them ones the model knows, the rest anything, high byte included.
std::vector<std::uint8_t> random_codes(std::size_t count, std::mt19937& rng) {
    static constexpr std::uint16_t known[] = {'C', 'D', 'E', 'K',    'M',    'N',  'P',  'S', 'f',
                                              'h', 'r', 's', 0x0143, 0x4300, 0x7F, 0x40, 0};
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t code =
            rng() % 2 == 0 ? known[rng() % std::size(known)] : static_cast<std::uint16_t>(rng());
        bytes.push_back(static_cast<std::uint8_t>(code >> 8));
        bytes.push_back(static_cast<std::uint8_t>(code & 0xFF));
    }
    return bytes;
}

void check_strip(const Strip& s, std::mt19937& rng) {
    const std::vector<std::uint8_t> codes = random_codes(s.columns * s.height, rng);
    std::string grid(s.width * s.height, '.');
    place_terrain_columns(codes.data(), s.first_column, s.columns, s.width, s.height, grid.data());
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
    // Whole tiles of rows, ragged tiles at the bottom, strips of one column, strips in the
    // middle of a wider grid.
    const Strip strips[] = {{16, 16, 0, 16},   {32, 64, 0, 32}, {17, 33, 0, 17},   {37, 95, 0, 37},
                            {100, 40, 0, 100}, {5, 100, 0, 5},  {1, 1, 0, 1},      {64, 20, 16, 32},
                            {70, 31, 3, 45},   {128, 33, 0, 1}, {256, 20, 64, 83}, {64, 65, 63, 1}};
    std::mt19937 rng(11);
    for (const Strip& s : strips) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << " columns "
                                        << s.first_column << "+" << s.columns);
        check_strip(s, rng);
    }
}

}  // namespace
