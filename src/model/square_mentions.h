// Square lists in bulk: every mention of a square in the resource, road, mine and wasteland
// lists, merged into one detail per square without a table lookup per mention.
#pragma once

#include <cstdint>
#include <span>

#include "model/yorl_data.h"

/// One entry of a square list.
struct SquareMention {
    enum class Kind : std::uint8_t { resource, road, mine, wasteland };
    Loc loc;
    std::int32_t value = 0;  // the resource value; unused by the other kinds
    Kind kind = Kind::road;
};

/// The model's setters applied to every mention in list order: one detail per square in order of
/// first mention, holding the last resource value and the road, mine and wasteland marks.
void add_square_mentions(YORLData& model, std::span<const SquareMention> mentions);
