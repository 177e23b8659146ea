// Reordering the terrain. A column-by-column walk of the row-by-row grid would touch a new cache
// line for every square, so the work goes in tiles: kTile rows of every column of the strip,
// whose rows' cache lines stay in the cache while the tile is filled.
#include "kolt/terrain_grid.h"

#include <algorithm>

#include "kolt/kolt_cursor.h"
#include "model/yorl_data.h"

namespace {

constexpr std::size_t kCodeBytes = 2;
constexpr std::size_t kTile = 32;

}  // namespace

void place_terrain_columns(const std::uint8_t* codes, std::size_t first_column, std::size_t columns,
                           std::size_t width, std::size_t height, char* grid) {
    for (std::size_t r0 = 0; r0 < height; r0 += kTile) {
        const std::size_t r1 = std::min(r0 + kTile, height);
        for (std::size_t c = 0; c < columns; ++c) {
            const std::uint8_t* code = codes + (c * height + r0) * kCodeBytes;
            char* square = grid + r0 * width + first_column + c;
            for (std::size_t r = r0; r < r1; ++r) {
                *square = terrain_letter(kolt_be16(code));
                code += kCodeBytes;
                square += width;
            }
        }
    }
}
