// The colours of a map picture: one for each terrain letter, those of the marks drawn over the
// terrain, and the players' own. The legend (picture.h) says what each stands for.
#pragma once

#include <cstdint>
#include <span>

#include "model/yorl_data.h"
#include "picture/picture.h"

struct TerrainColour {
    char letter;
    Rgb colour;
    const char* meaning;
};

/// Every terrain letter with its colour and meaning, in the legend's order; the last is '?', the
/// unknown terrain.
std::span<const TerrainColour> terrain_colours();

/// The colour of a terrain letter ("?" and any letter not known: the unknown terrain's grey).
Rgb terrain_colour(char letter);

/// A city of no owner, or any city of a map document.
constexpr Rgb kCity{255, 255, 255};
/// The outline of a city or a unit.
constexpr Rgb kOutline{0, 0, 0};
constexpr Rgb kResource{236, 200, 64};
constexpr Rgb kRoad{96, 72, 52};
constexpr Rgb kMine{48, 48, 56};
constexpr Rgb kWasteland{164, 150, 140};

/// The colour of a player's cities and units: the player's first colour; an owner the model has
/// no player for is drawn black.
Rgb player_colour(const YORLData& model, std::int32_t owner);
