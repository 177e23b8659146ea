// The colours of a map picture and its legend: a table of the terrain letters, the marks'
// colours, and each player's first colour.
#include "picture/palette.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Calm, distinct colours: blues for the water letters, greens, browns and muted tints for the
// land letters, a neutral grey for a terrain no reader described.
constexpr std::array<TerrainColour, 14> kTerrain = {{
    {'A', {72, 124, 184}, "water"},
    {'W', {58, 96, 140}, "terrain W (deep blue)"},
    {'S', {120, 164, 204}, "terrain S (light blue)"},
    {'L', {142, 180, 108}, "land"},
    {'F', {76, 124, 80}, "terrain F"},
    {'E', {180, 204, 150}, "terrain E"},
    {'H', {178, 158, 110}, "terrain H"},
    {'M', {132, 112, 96}, "terrain M"},
    {'R', {214, 194, 146}, "terrain R"},
    {'P', {206, 208, 148}, "terrain P"},
    {'K', {156, 146, 176}, "terrain K"},
    {'V', {182, 142, 152}, "terrain V"},
    {'C', {255, 255, 255}, "city square"},
    {'?', {128, 128, 128}, "unknown terrain"},
}};

constexpr Rgb kNoPlayer{0, 0, 0};

std::uint8_t channel(std::int32_t value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

std::span<const TerrainColour> terrain_colours() {
    return kTerrain;
}

Rgb terrain_colour(char letter) {
    for (const TerrainColour& t : kTerrain) {
        if (t.letter == letter)
            return t.colour;
    }
    return kTerrain.back().colour;
}

Rgb player_colour(const YORLData& model, std::int32_t owner) {
    if (owner < 0 || static_cast<std::size_t>(owner) >= model.players.size())
        return kNoPlayer;
    const PlayerEntry& p = model.players[static_cast<std::size_t>(owner)];
    return Rgb{channel(p.tr), channel(p.tg), channel(p.tb)};
}

std::vector<LegendEntry> picture_legend(const YORLData& model, const PictureOptions& options) {
    std::vector<LegendEntry> legend;
    for (const TerrainColour& t : kTerrain) {
        std::string meaning(1, t.letter);
        meaning += ": ";
        meaning += t.meaning;
        legend.push_back({t.colour, meaning});
    }
    legend.push_back({kCity, options.scenario ? "unowned city" : "city"});
    legend.push_back({kResource, "resource"});
    legend.push_back({kRoad, "road"});
    legend.push_back({kMine, "mine"});
    legend.push_back({kWasteland, "wasteland"});
    if (options.scenario) {
        for (std::size_t i = 0; i < model.players.size(); ++i) {
            legend.push_back({player_colour(model, static_cast<std::int32_t>(i)),
                              "player " + std::to_string(i + 1) + ": cities and units"});
        }
    }
    return legend;
}
