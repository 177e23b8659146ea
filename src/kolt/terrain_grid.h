// The terrain of a KOLT map is stored column by column as 16-bit big-endian codes; the model holds
// map letters row by row. These functions reorder a strip of whole columns into the grid.
#pragma once

#include <cstddef>
#include <cstdint>

/// Stores the map letter of every code of columns first_column .. first_column + columns - 1,
/// given column by column in codes (height codes each), into a row-by-row grid of width columns.
void place_terrain_columns(const std::uint8_t* codes, std::size_t first_column, std::size_t columns,
                           std::size_t width, std::size_t height, char* grid);
