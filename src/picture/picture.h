// A picture of a converted map, drawn from the filled conversion model: one colour per terrain
// letter, cities and a scenario's units in their owners' colours, and subtle marks on the squares
// with resources, roads, mines or wasteland.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/yorl_data.h"

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

/// The pixels of a picture: width x height, three bytes (red, green, blue) a pixel, row by row.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgb;

    Rgb at(std::int32_t x, std::int32_t y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              3;
        return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

struct PictureOptions {
    /// Whether the model is a scenario's: cities then take their owner's colour (unowned ones
    /// stay white) and the units on the map are drawn.
    bool scenario = false;
    /// 0 for the default size (k x k pixels a square, k = max(1, 512 / the longer side), and at
    /// most 4096 pixels a side); N to fit the picture within N x N pixels.
    std::int32_t fit = 0;
};

/// The longest side a picture has by default: a longer map is sampled down to it.
inline constexpr std::int32_t kPictureMaxSide = 4096;

/// Draws the picture of the model. A map without squares gives no picture; reason (when given)
/// then says so.
std::optional<Picture> draw_picture(const YORLData& model, const PictureOptions& options,
                                    std::string* reason = nullptr);

/// One entry of the legend: a colour and what it stands for ("A", "city", "player 1 units", ...).
struct LegendEntry {
    Rgb colour;
    std::string meaning;
};

/// What the colours of the model's picture mean: every terrain letter, then the marks, then (in a
/// scenario) each player's colour.
std::vector<LegendEntry> picture_legend(const YORLData& model, const PictureOptions& options);

/// The colour of a terrain letter in the picture ("?" and any letter not known: neutral grey).
Rgb terrain_colour(char letter);
