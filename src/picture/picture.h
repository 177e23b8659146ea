// A picture of a converted map, drawn from the filled conversion model: one colour per terrain
// letter, cities and a scenario's units in their owners' colours, and subtle marks on the squares
// with resources, roads, mines or wasteland.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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

/// What a map without squares gives instead of a picture.
inline constexpr const char* kNoPictureReason = "the map has no squares: no picture";

/// Draws the picture of a model row by row, so that a picture can be written without ever being
/// whole in memory. Each pixel is the index of its colour in colours(), which grows as rows are
/// drawn: the terrain colours first, then every other colour the first time it is drawn.
class PictureRows {
  public:
    /// A map without squares gives no rows (empty()).
    PictureRows(const YORLData& model, const PictureOptions& options);
    ~PictureRows();
    PictureRows(const PictureRows&) = delete;
    PictureRows& operator=(const PictureRows&) = delete;

    bool empty() const { return state_ == nullptr; }
    std::int32_t width() const;
    std::int32_t height() const;
    /// Draws pixel row y (0 .. height() - 1, in any order) into row, width() pixels.
    void draw_row(std::int32_t y, std::uint32_t* row);
    /// The colours of the pixels drawn so far (valid until the next row is drawn).
    std::span<const Rgb> colours() const;

  private:
    struct Mark;
    struct State;
    std::unique_ptr<State> state_;
};

/// Writes the red, green and blue bytes of each pixel of a drawn row (indices into colours) to
/// out, three bytes a pixel; returns the end of what it wrote.
std::uint8_t* rgb_of_row(std::span<const std::uint32_t> row, std::span<const Rgb> colours,
                         std::uint8_t* out);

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
