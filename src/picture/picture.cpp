// The row renderer of a map picture: draws it one pixel row at a time, as indices into the
// picture's palette (ColourTable), never as a whole buffer of red, green and blue. A row is the
// terrain of its row of squares (copied from the last row of squares drawn), then the marks of the
// squares on it (details, units, cities) in the picture's drawing order. rgb_of_row turns a row
// into red, green and blue bytes for a caller that needs them.
#include "picture/picture.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>

#include "picture/colour_table.h"
#include "picture/palette.h"

namespace {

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

// One pixel row of the picture being drawn: the shapes of a square are drawn as rectangles,
// and each rectangle changes only the part of it on this row. Pixels are indices into the
// colours of the picture (ColourTable).
class Canvas {
  public:
    Canvas(ColourTable& colours, std::uint32_t* row, std::int32_t y)
        : colours_(colours), row_(row), y_(y) {}

    void fill(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Rgb c);
    void tint(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Rgb c,
              int percent);

  private:
    bool on_row(std::int32_t y0, std::int32_t y1) const { return y0 <= y_ && y_ < y1; }
    ColourTable& colours_;
    std::uint32_t* row_;
    std::int32_t y_;
};

void Canvas::fill(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Rgb c) {
    if (on_row(y0, y1) && x0 < x1)
        std::fill(row_ + x0, row_ + x1, colours_.index_of(c));
}

void Canvas::tint(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Rgb c,
                  int percent) {
    if (!on_row(y0, y1))
        return;
    // Neighbouring pixels mostly have one colour: the last tint found is tried first.
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    bool known = false;
    for (std::int32_t x = x0; x < x1; ++x) {
        if (!known || row_[x] != from) {
            from = row_[x];
            to = colours_.tinted(from, c, percent);
            known = true;
        }
        row_[x] = to;
    }
}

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

// What is drawn on the squares after the terrain, in the order it is drawn: the details of the
// squares, the units (under the cities where a unit's mark covers its whole square, inside them
// where it does not) and the cities. Each mark holds all that drawing it needs, so that the marks
// of a row are read one after the other.
struct PictureRows::Mark {
    enum Kind : std::uint8_t { kDetail, kUnit, kCityMark };
    enum Detail : std::uint8_t { kRoadBit = 1, kMineBit = 2, kResourceBit = 4, kWastelandBit = 8 };
    // The place of the mark in the drawing order (a model of 2^32 marks would take far more
    // memory than a conversion has).
    std::uint32_t order;
    std::int32_t x;
    std::int32_t y;
    Kind kind;
    std::uint8_t details;  // of a detail: its Detail bits
    Rgb colour;            // of a unit or a city: its owner's colour
};

struct PictureRows::State {
    State(const YORLData& m, Axis a, Axis d) : model(m), across(a), down(d) {}

    const YORLData& model;
    Axis across;
    Axis down;
    ColourTable colours;
    // The marks of each row of squares, in drawing order: those of row r are
    // marks[row_start[r] .. row_start[r + 1]).
    std::vector<std::size_t> row_start;
    std::vector<Mark> marks;
    std::array<std::uint32_t, 256> letter_index{};
    std::vector<std::int32_t> column_square;
    // The terrain of the last row of squares drawn, as a pixel row.
    std::vector<std::uint32_t> terrain;
    std::int32_t terrain_row = -1;
    std::vector<Mark> on_row;  // the marks on the pixel row being drawn

    bool on_map(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < model.width && y < model.height;
    }
    // The first pixel of every column and row of squares, and the end of their pixels.
    std::vector<std::int32_t> column_first, column_end, row_first, row_end;
    Cell cell(std::int32_t x, std::int32_t y) const {
        const auto sx = static_cast<std::size_t>(x);
        const auto sy = static_cast<std::size_t>(y);
        return Cell{column_first[sx], row_first[sy], column_end[sx], row_end[sy]};
    }
};

PictureRows::PictureRows(const YORLData& model, const PictureOptions& options) {
    if (model.width <= 0 || model.height <= 0 ||
        model.grid.size() != static_cast<std::size_t>(model.width) * model.height) {
        return;
    }
    const std::int32_t longer = std::max(model.width, model.height);
    state_ = std::make_unique<State>(
        model, Axis{model.width, picture_side(model.width, longer, options.fit)},
        Axis{model.height, picture_side(model.height, longer, options.fit)});
    State& s = *state_;
    for (std::size_t c = 0; c < s.letter_index.size(); ++c)
        s.letter_index[c] = s.colours.index_of(terrain_colour(static_cast<char>(c)));
    s.column_square.resize(static_cast<std::size_t>(s.across.pixels));
    for (std::int32_t x = 0; x < s.across.pixels; ++x)
        s.column_square[static_cast<std::size_t>(x)] = s.across.square_of(x);
    s.terrain.resize(static_cast<std::size_t>(s.across.pixels));
    for (std::int32_t x = 0; x < model.width; ++x) {
        s.column_first.push_back(s.across.first(x));
        s.column_end.push_back(s.across.end(x));
    }
    for (std::int32_t y = 0; y < model.height; ++y) {
        s.row_first.push_back(s.down.first(y));
        s.row_end.push_back(s.down.end(y));
    }

    std::unordered_map<std::int32_t, std::int32_t> owner_of;
    if (options.scenario) {
        owner_of.reserve(model.scenario_cities.size());
        for (const ScenarioCity& c : model.scenario_cities)
            owner_of.emplace(c.gid, c.owner);
    }
    // Where a unit's mark would cover its whole square, a city on that square is drawn over it:
    // cities must stand out. Larger squares show the unit inside the city.
    const bool units_inside =
        std::min(Cell{0, 0, s.across.end(0), s.down.end(0)}.side(), kDetailedSide) == kDetailedSide;
    // Calls add(mark) for every mark on the map, in drawing order.
    auto each_mark = [&](const auto& add) {
        std::uint32_t order = 0;
        auto put = [&](Mark m) {
            m.order = order++;
            if (s.on_map(m.x, m.y))
                add(m);
        };
        for (const SquareDetail& d : model.square_details()) {
            const auto bits = static_cast<std::uint8_t>(
                (d.road != 0 ? Mark::kRoadBit : 0) | (d.mine != 0 ? Mark::kMineBit : 0) |
                (d.resource != 0 ? Mark::kResourceBit : 0) |
                (d.wasteland != 0 ? Mark::kWastelandBit : 0));
            put(Mark{0, d.x, d.y, Mark::kDetail, bits, {}});
        }
        auto units = [&] {
            if (!options.scenario)
                return;
            for (const UnitRecord& u : model.free_units)
                put(Mark{0, u.x, u.y, Mark::kUnit, 0, player_colour(model, u.owner)});
        };
        if (!units_inside)
            units();
        for (const CityRecord& city : model.cities) {
            Rgb colour = kCity;
            if (const auto owner = owner_of.find(city.gid); owner != owner_of.end())
                colour = player_colour(model, owner->second);
            put(Mark{0, city.x, city.y, Mark::kCityMark, 0, colour});
        }
        if (units_inside)
            units();
    };
    // The marks by row of squares: counted, then placed (a counting sort, which keeps the
    // drawing order in each row).
    s.row_start.assign(static_cast<std::size_t>(model.height) + 1, 0);
    each_mark([&](const Mark& m) { ++s.row_start[static_cast<std::size_t>(m.y) + 1]; });
    for (std::size_t r = 1; r < s.row_start.size(); ++r)
        s.row_start[r] += s.row_start[r - 1];
    s.marks.resize(s.row_start.back());
    std::vector<std::size_t> next(s.row_start.begin(), s.row_start.end() - 1);
    each_mark([&](const Mark& m) { s.marks[next[static_cast<std::size_t>(m.y)]++] = m; });
}

PictureRows::~PictureRows() = default;

std::int32_t PictureRows::width() const {
    return state_ ? state_->across.pixels : 0;
}

std::int32_t PictureRows::height() const {
    return state_ ? state_->down.pixels : 0;
}

std::span<const Rgb> PictureRows::colours() const {
    if (!state_)
        return {};
    return state_->colours.colours();
}

void PictureRows::draw_row(std::int32_t y, std::uint32_t* row) {
    State& s = *state_;
    const std::int32_t square_row = s.down.square_of(y);
    if (square_row != s.terrain_row) {
        const std::string_view text = s.model.row_text(square_row);
        std::uint32_t* out = s.terrain.data();
        for (const std::int32_t square : s.column_square)
            *out++ = s.letter_index[static_cast<unsigned char>(text[square])];
        s.terrain_row = square_row;
    }
    std::copy(s.terrain.begin(), s.terrain.end(), row);

    // The rows of squares whose pixels include row y: first(r) <= y < end(r), a run of rows
    // that ends with the last one starting at or above y.
    const std::int64_t squares = s.down.squares;
    const auto last = static_cast<std::int32_t>(
        std::min<std::int64_t>(squares - 1, ((std::int64_t{y} + 1) * squares - 1) / s.down.pixels));
    std::int32_t first = last;
    while (first > 0 && s.row_end[static_cast<std::size_t>(first) - 1] > y)
        --first;
    const auto marks_of = [&s](std::int32_t r) {
        return std::span<const Mark>(s.marks).subspan(s.row_start[static_cast<std::size_t>(r)],
                                                      s.row_start[static_cast<std::size_t>(r) + 1] -
                                                          s.row_start[static_cast<std::size_t>(r)]);
    };
    std::span<const Mark> on_row = marks_of(last);
    // Where several rows of squares share a pixel row (a map sampled down), their marks are drawn
    // in the order of the whole picture.
    if (first != last) {
        s.on_row.clear();
        for (std::int32_t r = first; r <= last; ++r) {
            const std::span<const Mark> marks = marks_of(r);
            s.on_row.insert(s.on_row.end(), marks.begin(), marks.end());
        }
        std::sort(s.on_row.begin(), s.on_row.end(),
                  [](const Mark& a, const Mark& b) { return a.order < b.order; });
        on_row = s.on_row;
    }

    Canvas canvas(s.colours, row, y);
    for (const Mark& m : on_row) {
        const Cell c = s.cell(m.x, m.y);
        switch (m.kind) {
            case Mark::kDetail: {
                SquareDetail d;
                d.road = (m.details & Mark::kRoadBit) != 0 ? 1 : 0;
                d.mine = (m.details & Mark::kMineBit) != 0 ? 1 : 0;
                d.resource = (m.details & Mark::kResourceBit) != 0 ? 1 : 0;
                d.wasteland = (m.details & Mark::kWastelandBit) != 0 ? 1 : 0;
                draw_detail(canvas, c, d);
                break;
            }
            case Mark::kUnit:
                draw_unit(canvas, c, m.colour);
                break;
            case Mark::kCityMark:
                draw_city(canvas, c, m.colour);
                break;
        }
    }
}

std::uint8_t* rgb_of_row(std::span<const std::uint32_t> row, std::span<const Rgb> colours,
                         std::uint8_t* out) {
    for (const std::uint32_t i : row) {
        const Rgb c = colours[i];
        *out++ = c.r;
        *out++ = c.g;
        *out++ = c.b;
    }
    return out;
}

std::optional<Picture> draw_picture(const YORLData& model, const PictureOptions& options,
                                    std::string* reason) {
    PictureRows rows(model, options);
    if (rows.empty()) {
        if (reason != nullptr)
            *reason = kNoPictureReason;
        return std::nullopt;
    }
    Picture picture;
    picture.width = rows.width();
    picture.height = rows.height();
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(picture.width));
    std::uint8_t* out = picture.rgb.data();
    for (std::int32_t y = 0; y < picture.height; ++y) {
        rows.draw_row(y, row.data());
        out = rgb_of_row(row, rows.colours(), out);
    }
    return picture;
}
