// Draws a map picture into one RGB buffer of the picture's size: the terrain first, pixel by
// pixel, then the marks of the squares that carry something, square by square.
#include "picture/picture.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

struct TerrainColour {
    char letter;
    Rgb colour;
    const char* meaning;
};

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

constexpr Rgb kCity{255, 255, 255};
constexpr Rgb kOutline{0, 0, 0};
constexpr Rgb kResource{236, 200, 64};
constexpr Rgb kRoad{96, 72, 52};
constexpr Rgb kMine{48, 48, 56};
constexpr Rgb kWasteland{164, 150, 140};
constexpr Rgb kNoPlayer{0, 0, 0};

std::uint8_t channel(std::int32_t value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

Rgb blend(Rgb base, Rgb mark, int percent) {
    auto mix = [percent](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((a * (100 - percent) + b * percent) / 100);
    };
    return Rgb{mix(base.r, mark.r), mix(base.g, mark.g), mix(base.b, mark.b)};
}

// The picture's size on one axis: squares n drawn in pixels p.
struct Axis {
    std::int32_t squares = 0;
    std::int32_t pixels = 0;

    // The square a pixel shows: the one under its centre. Where each square has whole pixels,
    // that is pixel / k; sampled down, the first and the last squares both show.
    std::int32_t square_of(std::int32_t pixel) const {
        return static_cast<std::int32_t>((2 * std::int64_t{pixel} + 1) * squares /
                                         (2 * std::int64_t{pixels}));
    }
    // The first pixel of a square, and the end of its pixels: at least one pixel, so that no
    // mark is lost where the map is sampled down.
    std::int32_t first(std::int32_t square) const {
        return static_cast<std::int32_t>(std::int64_t{square} * pixels / squares);
    }
    std::int32_t end(std::int32_t square) const {
        const auto e = static_cast<std::int32_t>((std::int64_t{square} + 1) * pixels / squares);
        return std::max(e, first(square) + 1);
    }
};

class Canvas {
  public:
    explicit Canvas(Picture& picture) : picture_(picture) {}

    void set(std::int32_t x, std::int32_t y, Rgb c) {
        std::uint8_t* p = pixel(x, y);
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    Rgb get(std::int32_t x, std::int32_t y) {
        const std::uint8_t* p = pixel(x, y);
        return Rgb{p[0], p[1], p[2]};
    }
    void fill(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Rgb c) {
        for (std::int32_t y = y0; y < y1; ++y) {
            for (std::int32_t x = x0; x < x1; ++x)
                set(x, y, c);
        }
    }
    void tint(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Rgb c,
              int percent) {
        for (std::int32_t y = y0; y < y1; ++y) {
            for (std::int32_t x = x0; x < x1; ++x)
                set(x, y, blend(get(x, y), c, percent));
        }
    }

  private:
    std::uint8_t* pixel(std::int32_t x, std::int32_t y) {
        return picture_.rgb.data() + (static_cast<std::size_t>(y) * picture_.width + x) * 3;
    }
    Picture& picture_;
};

// The pixels of one square.
struct Cell {
    std::int32_t x0, y0, x1, y1;
    std::int32_t side() const { return std::min(x1 - x0, y1 - y0); }
};

// A square large enough for marks that cover only part of it.
constexpr std::int32_t kDetailedSide = 4;

void draw_detail(Canvas& canvas, const Cell& c, const SquareDetail& d) {
    const std::int32_t side = c.side();
    if (d.wasteland != 0)
        canvas.tint(c.x0, c.y0, c.x1, c.y1, kWasteland, 50);
    if (side < kDetailedSide) {
        // Too small for shapes: a light tint of the first mark the square has.
        if (d.resource != 0) {
            canvas.tint(c.x0, c.y0, c.x1, c.y1, kResource, 35);
        } else if (d.mine != 0) {
            canvas.tint(c.x0, c.y0, c.x1, c.y1, kMine, 35);
        } else if (d.road != 0) {
            canvas.tint(c.x0, c.y0, c.x1, c.y1, kRoad, 35);
        }
        return;
    }
    const std::int32_t dot = std::max(1, side / 4);
    if (d.road != 0) {
        const std::int32_t band = std::max(1, side / 8);
        const std::int32_t mid = c.y0 + (side - band) / 2;
        canvas.fill(c.x0, mid, c.x1, mid + band, kRoad);
    }
    if (d.resource != 0)
        canvas.fill(c.x0 + 1, c.y0 + 1, c.x0 + 1 + dot, c.y0 + 1 + dot, kResource);
    if (d.mine != 0)
        canvas.fill(c.x1 - 1 - dot, c.y1 - 1 - dot, c.x1 - 1, c.y1 - 1, kMine);
}

// A city: the whole square, outlined in black where it has room for an outline.
void draw_city(Canvas& canvas, const Cell& c, Rgb colour) {
    if (c.side() >= 3) {
        canvas.fill(c.x0, c.y0, c.x1, c.y1, kOutline);
        canvas.fill(c.x0 + 1, c.y0 + 1, c.x1 - 1, c.y1 - 1, colour);
    } else {
        canvas.fill(c.x0, c.y0, c.x1, c.y1, colour);
    }
}

// A unit: a small outlined square in the middle, or the whole square when it is small.
void draw_unit(Canvas& canvas, const Cell& c, Rgb colour) {
    const std::int32_t side = c.side();
    if (side < kDetailedSide) {
        canvas.fill(c.x0, c.y0, c.x1, c.y1, colour);
        return;
    }
    const std::int32_t mark = std::max(3, side / 2);
    const std::int32_t x = c.x0 + (c.x1 - c.x0 - mark) / 2;
    const std::int32_t y = c.y0 + (c.y1 - c.y0 - mark) / 2;
    canvas.fill(x, y, x + mark, y + mark, kOutline);
    canvas.fill(x + 1, y + 1, x + mark - 1, y + mark - 1, colour);
}

Rgb player_colour(const YORLData& model, std::int32_t owner) {
    if (owner < 0 || static_cast<std::size_t>(owner) >= model.players.size())
        return kNoPlayer;
    const PlayerEntry& p = model.players[static_cast<std::size_t>(owner)];
    return Rgb{channel(p.tr), channel(p.tg), channel(p.tb)};
}

// The picture's size on one axis for a map side of n squares.
std::int32_t picture_side(std::int32_t n, std::int32_t longer, std::int32_t fit) {
    if (fit <= 0) {
        const std::int32_t k = std::max(1, 512 / longer);
        return std::min(n * k, kPictureMaxSide);
    }
    const std::int32_t k = fit / longer;
    if (k >= 1)
        return n * k;
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::int64_t{n} * fit / longer));
}

}  // namespace

Rgb terrain_colour(char letter) {
    for (const TerrainColour& t : kTerrain) {
        if (t.letter == letter)
            return t.colour;
    }
    return kTerrain.back().colour;
}

std::optional<Picture> draw_picture(const YORLData& model, const PictureOptions& options,
                                    std::string* reason) {
    if (model.width <= 0 || model.height <= 0 ||
        model.grid.size() != static_cast<std::size_t>(model.width) * model.height) {
        if (reason != nullptr)
            *reason = "the map has no squares: no picture";
        return std::nullopt;
    }
    const std::int32_t longer = std::max(model.width, model.height);
    const Axis across{model.width, picture_side(model.width, longer, options.fit)};
    const Axis down{model.height, picture_side(model.height, longer, options.fit)};

    Picture picture;
    picture.width = across.pixels;
    picture.height = down.pixels;
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    Canvas canvas(picture);

    // The colour of every letter, looked up once.
    std::array<Rgb, 256> colour_of{};
    for (std::size_t c = 0; c < colour_of.size(); ++c)
        colour_of[c] = terrain_colour(static_cast<char>(c));
    // The square of every column, found once; each pixel row is drawn once and copied to the
    // following rows that show the same row of squares.
    std::vector<std::int32_t> column_square(static_cast<std::size_t>(picture.width));
    for (std::int32_t x = 0; x < picture.width; ++x)
        column_square[static_cast<std::size_t>(x)] = across.square_of(x);
    const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
    std::int32_t drawn_square_row = -1;
    for (std::int32_t y = 0; y < picture.height; ++y) {
        std::uint8_t* out = picture.rgb.data() + static_cast<std::size_t>(y) * row_bytes;
        const std::int32_t square_row = down.square_of(y);
        if (square_row == drawn_square_row) {
            std::copy_n(out - row_bytes, row_bytes, out);
            continue;
        }
        drawn_square_row = square_row;
        const std::string_view row = model.row_text(square_row);
        for (const std::int32_t square : column_square) {
            const Rgb c = colour_of[static_cast<unsigned char>(row[square])];
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out += 3;
        }
    }

    auto cell = [&](std::int32_t x, std::int32_t y) -> std::optional<Cell> {
        if (x < 0 || y < 0 || x >= model.width || y >= model.height)
            return std::nullopt;
        return Cell{across.first(x), down.first(y), across.end(x), down.end(y)};
    };

    for (const SquareDetail& d : model.square_details()) {
        if (const auto c = cell(d.x, d.y))
            draw_detail(canvas, *c, d);
    }

    auto draw_units = [&] {
        if (!options.scenario)
            return;
        for (const UnitRecord& u : model.free_units) {
            if (const auto c = cell(u.x, u.y))
                draw_unit(canvas, *c, player_colour(model, u.owner));
        }
    };
    // Where a unit's mark would cover its whole square, a city on that square is drawn over it:
    // cities must stand out. Larger squares show the unit inside the city.
    const bool units_inside =
        std::min(Cell{0, 0, across.end(0), down.end(0)}.side(), kDetailedSide) == kDetailedSide;
    if (!units_inside)
        draw_units();

    std::unordered_map<std::int32_t, std::int32_t> owner_of;
    if (options.scenario) {
        owner_of.reserve(model.scenario_cities.size());
        for (const ScenarioCity& c : model.scenario_cities)
            owner_of.emplace(c.gid, c.owner);
    }
    for (const CityRecord& city : model.cities) {
        const auto c = cell(city.x, city.y);
        if (!c)
            continue;
        Rgb colour = kCity;
        if (const auto owner = owner_of.find(city.gid); owner != owner_of.end())
            colour = player_colour(model, owner->second);
        draw_city(canvas, *c, colour);
    }
    if (units_inside)
        draw_units();
    return picture;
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
