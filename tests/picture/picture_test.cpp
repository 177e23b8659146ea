// Map pictures: the pixels of small maps against pixels written out here, the sampling of maps
// wider than a picture may be, the PNG files (decoded again), and the tool's --picture.
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/yorl_data.h"
#include "picture/png_file.h"
#include "support/failing_file_ops.h"
#include "support/files.h"
#include "support/kolt_builder.h"
#include "support/run_program.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

using test_support::TempDir;

// The outlines and the cities of no owner, in the user's guide's words: black and white.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
// The players' colours of the scenarios below.
constexpr Rgb kRed{200, 30, 40};
constexpr Rgb kBlue{20, 60, 210};

// The terrain colours the user's guide documents, read from its table of terrain letters: each
// row pairs cells like "A (water)" and "blue 72,124,184" (or "white"). A row the test cannot read
// is a failure, so that the guide and the pictures cannot drift apart unseen.
std::map<char, Rgb> documented_terrain_colours() {
    const std::string guide =
        test_support::read_file(std::string(YORL_SOURCE_DIR) + "/docs/users-guide.md");
    std::map<char, Rgb> colours;
    const std::size_t table = guide.find("| Letter | Colour |");
    if (table == std::string::npos) {
        ADD_FAILURE() << "the user's guide has no table of terrain colours";
        return colours;
    }
    auto trim = [](std::string text) {
        const std::size_t first = text.find_first_not_of(' ');
        const std::size_t last = text.find_last_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    std::size_t at = guide.find('\n', table);
    at = guide.find('\n', at + 1);  // past the header's rule
    while (at != std::string::npos && guide.compare(at + 1, 1, "|") == 0) {
        const std::size_t end = guide.find('\n', at + 1);
        const std::string line = guide.substr(at + 1, end - at - 1);
        at = end;
        std::vector<std::string> cells;
        for (std::size_t from = 1, bar; (bar = line.find('|', from)) != std::string::npos;
             from = bar + 1)
            cells.push_back(trim(line.substr(from, bar - from)));
        for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
            if (cells[i].empty())
                continue;
            const std::string& colour = cells[i + 1];
            const std::string numbers = colour.substr(colour.rfind(' ') + 1);
            unsigned r = 0, g = 0, b = 0;
            char tail = 0;
            if (colour == "white") {
                r = g = b = 255;
            } else if (std::sscanf(numbers.c_str(), "%u,%u,%u%c", &r, &g, &b, &tail) != 3 ||
                       r > 255 || g > 255 || b > 255) {
                ADD_FAILURE() << "unreadable colour '" << colour << "' of " << cells[i];
                continue;
            }
            colours[cells[i][0]] = Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                       static_cast<std::uint8_t>(b)};
        }
    }
    return colours;
}

// The colour the legend gives for a meaning that starts with start ("resource", "L:"), if any.
std::optional<Rgb> legend_colour(const std::vector<LegendEntry>& legend, const std::string& start) {
    for (const LegendEntry& e : legend) {
        if (e.meaning.rfind(start, 0) == 0)
            return e.colour;
    }
    return std::nullopt;
}

// The colour of a mark as the legend of a scenario's picture gives it; a mark the legend lacks
// is a failure.
Rgb mark_colour(const std::string& meaning) {
    PictureOptions options;
    options.scenario = true;
    const std::optional<Rgb> colour = legend_colour(picture_legend(YORLData{}, options), meaning);
    EXPECT_TRUE(colour) << "the legend has no " << meaning;
    return colour.value_or(kBlack);
}

// Whether a square's colour is its terrain's tinted towards a mark's colour: every channel
// between the two, and neither of them; a light tint is nearer the terrain than the mark.
bool tinted_towards(Rgb colour, Rgb terrain, Rgb mark, bool light) {
    const auto between = [](int c, int a, int b) {
        return std::min(a, b) <= c && c <= std::max(a, b);
    };
    const auto distance = [](Rgb a, Rgb b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    return between(colour.r, terrain.r, mark.r) && between(colour.g, terrain.g, mark.g) &&
           between(colour.b, terrain.b, mark.b) && colour != terrain && colour != mark &&
           (!light || distance(colour, terrain) < distance(colour, mark));
}

YORLData map_of(const std::vector<std::string>& rows) {
    YORLData model;
    model.init_grid(static_cast<std::int32_t>(rows.front().size()),
                    static_cast<std::int32_t>(rows.size()), 0, 0);
    std::size_t i = 0;
    for (const std::string& row : rows) {
        for (char c : row)
            model.grid[i++] = c;
    }
    return model;
}

// Compares a picture with rows of pixel letters, each letter a colour of the palette; reports
// the first few differences with their coordinates.
void expect_pixels(const Picture& picture, const std::vector<std::string>& rows,
                   const std::map<char, Rgb>& palette) {
    ASSERT_EQ(picture.height, static_cast<std::int32_t>(rows.size()));
    int differences = 0;
    for (std::int32_t y = 0; y < picture.height; ++y) {
        ASSERT_EQ(picture.width, static_cast<std::int32_t>(rows[y].size()));
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const Rgb want = palette.at(rows[y][x]);
            const Rgb got = picture.at(x, y);
            if (got != want && ++differences <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{got.r} << ","
                              << int{got.g} << "," << int{got.b} << "; expected '" << rows[y][x]
                              << "' " << int{want.r} << "," << int{want.g} << "," << int{want.b};
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST(picture_terrain, every_letter_has_its_own_colour_in_k_by_squares) {
    // Every letter of the user's guide's table, and a letter no reader stores, one square each
    // on one row: each square in the colour the guide gives its letter, the unknown one in the
    // grey of '?'.
    const std::map<char, Rgb> documented = documented_terrain_colours();
    for (const char letter : {'A', 'L', 'C', '?'})
        ASSERT_TRUE(documented.contains(letter)) << letter << " is missing from the guide";
    std::string row;
    for (const auto& [letter, colour] : documented)
        row += letter;
    row += 'x';
    std::map<char, Rgb> palette = documented;
    palette['x'] = documented.at('?');
    const YORLData model = map_of({row});
    const auto picture = draw_picture(model, {});
    ASSERT_TRUE(picture);
    // k = 512 / squares across, whole pixels a square.
    const std::int32_t k = 512 / static_cast<std::int32_t>(row.size());
    ASSERT_EQ(picture->width, k * static_cast<std::int32_t>(row.size()));
    ASSERT_EQ(picture->height, k);
    ASSERT_EQ(picture->rgb.size(), static_cast<std::size_t>(picture->width) * k * 3);
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < picture->height; ++y) {
        std::string pixels;
        for (std::int32_t x = 0; x < picture->width; ++x)
            pixels += row[static_cast<std::size_t>(x / k)];
        rows.push_back(pixels);
    }
    expect_pixels(*picture, rows, palette);

    // Each terrain letter (all but the unknown one) is a colour of its own, and none is the
    // black of the marks' outlines.
    for (const auto& [a, a_colour] : documented) {
        EXPECT_NE(a_colour, kBlack) << a;
        for (const auto& [b, b_colour] : documented) {
            if (a < b && a != '?' && b != '?') {
                EXPECT_NE(a_colour, b_colour) << a << " and " << b;
            }
        }
    }
}

// A 4 x 3 scenario of two players: a city of each, an unowned city, a unit of each, and the four
// kinds of square detail, drawn 5 pixels a square.
YORLData two_player_scenario() {
    YORLData model = map_of({"CLLC", "LLLL", "LCLL"});
    for (const Rgb colour : {kRed, kBlue})
        model.players.push_back(PlayerEntry{colour.r, colour.g, colour.b, 0, 0, 0, 0});
    auto city = [&](std::uint16_t x, std::uint16_t y, std::int32_t gid, std::int32_t owner) {
        CityRecord c;
        c.x = x;
        c.y = y;
        c.gid = gid;
        model.cities.push_back(c);
        if (owner >= 0)
            model.scenario_cities.push_back(ScenarioCity{gid, owner, 0, 0});
    };
    city(0, 0, 1, 0);
    city(3, 0, 2, 1);
    city(1, 2, 3, -1);
    auto unit = [&](std::int32_t x, std::int32_t y, std::int32_t owner) {
        UnitRecord u;
        u.x = x;
        u.y = y;
        u.owner = owner;
        model.free_units.push_back(u);
    };
    unit(2, 1, 0);
    unit(3, 2, 1);
    // A held unit stands inside its holder: it has no mark of its own.
    UnitRecord held;
    held.x = 3;
    held.y = 1;
    held.owner = 1;
    model.held_units.push_back(held);
    model.set_resource(3, Loc{1, 0});
    model.set_mine(Loc{2, 0});
    model.set_road(Loc{0, 1});
    model.set_wasteland(Loc{1, 1});
    return model;
}

// The pixel letters of the scenario's pictures: land as the user's guide gives it, the marks in
// their legend's colours, and the wasteland square's tint ('x'), which is taken from the picture
// at (x, y) once it is checked to be the land tinted towards the legend's wasteland colour.
std::map<char, Rgb> scenario_palette(const Picture& picture, std::int32_t x, std::int32_t y) {
    const Rgb land = documented_terrain_colours().at('L');
    const Rgb wasted = picture.at(x, y);
    EXPECT_TRUE(tinted_towards(wasted, land, mark_colour("wasteland"), false));
    return {{'L', land},
            {'k', kBlack},
            {'r', kRed},
            {'b', kBlue},
            {'w', kWhite},
            {'g', mark_colour("resource")},
            {'m', mark_colour("mine")},
            {'d', mark_colour("road")},
            {'x', wasted}};
}

// The scenario 5 pixels a square: row by row, the squares (0..3, 0) red city, resource, mine,
// blue city; (0..3, 1) road, wasteland, red unit, land; (0..3, 2) land, unowned city, land, blue
// unit.
const std::vector<std::string> kScenarioPixels = {
    "kkkkkLLLLLLLLLLkkkkk", "krrrkLgLLLLLLLLkbbbk", "krrrkLLLLLLLLLLkbbbk", "krrrkLLLLLLLLmLkbbbk",
    "kkkkkLLLLLLLLLLkkkkk", "LLLLLxxxxxLLLLLLLLLL", "LLLLLxxxxxLkkkLLLLLL", "dddddxxxxxLkrkLLLLLL",
    "LLLLLxxxxxLkkkLLLLLL", "LLLLLxxxxxLLLLLLLLLL", "LLLLLkkkkkLLLLLLLLLL", "LLLLLkwwwkLLLLLLkkkL",
    "LLLLLkwwwkLLLLLLkbkL", "LLLLLkwwwkLLLLLLkkkL", "LLLLLkkkkkLLLLLLLLLL",
};

TEST(picture_scenario, cities_and_units_in_their_owners_colours) {
    PictureOptions options;
    options.scenario = true;
    options.fit = 20;  // 20 / 4 = 5 pixels a square
    const auto picture = draw_picture(two_player_scenario(), options);
    ASSERT_TRUE(picture);
    expect_pixels(*picture, kScenarioPixels, scenario_palette(*picture, 5, 5));
}

TEST(picture_scenario, a_map_document_shows_every_city_white_and_no_units) {
    const std::vector<std::string> rows = {
        "kkkkkLLLLLLLLLLkkkkk", "kwwwkLgLLLLLLLLkwwwk", "kwwwkLLLLLLLLLLkwwwk",
        "kwwwkLLLLLLLLmLkwwwk", "kkkkkLLLLLLLLLLkkkkk", "LLLLLxxxxxLLLLLLLLLL",
        "LLLLLxxxxxLLLLLLLLLL", "dddddxxxxxLLLLLLLLLL", "LLLLLxxxxxLLLLLLLLLL",
        "LLLLLxxxxxLLLLLLLLLL", "LLLLLkkkkkLLLLLLLLLL", "LLLLLkwwwkLLLLLLLLLL",
        "LLLLLkwwwkLLLLLLLLLL", "LLLLLkwwwkLLLLLLLLLL", "LLLLLkkkkkLLLLLLLLLL",
    };
    PictureOptions options;
    options.fit = 20;
    const auto picture = draw_picture(two_player_scenario(), options);
    ASSERT_TRUE(picture);
    expect_pixels(*picture, rows, scenario_palette(*picture, 5, 5));
}

TEST(picture_scenario, one_pixel_a_square_keeps_cities_over_units_and_tints_details) {
    YORLData model = two_player_scenario();
    // A unit of player 1 standing on player 0's city: the city's colour wins.
    UnitRecord u;
    u.x = 0;
    u.y = 0;
    u.owner = 1;
    model.free_units.push_back(u);
    PictureOptions options;
    options.scenario = true;
    options.fit = 4;  // one pixel a square
    const auto picture = draw_picture(model, options);
    ASSERT_TRUE(picture);
    // Too small for shapes, a square with a resource, a mine or a road is the land lightly
    // tinted towards the mark's colour, each mark its own tint.
    std::map<char, Rgb> palette = scenario_palette(*picture, 1, 1);
    const Rgb land = palette.at('L');
    const struct {
        char letter;
        std::int32_t x, y;
        const char* mark;
    } kTints[] = {{'g', 1, 0, "resource"}, {'m', 2, 0, "mine"}, {'d', 0, 1, "road"}};
    for (const auto& t : kTints) {
        const Rgb tint = picture->at(t.x, t.y);
        EXPECT_TRUE(tinted_towards(tint, land, mark_colour(t.mark), true)) << t.mark;
        palette[t.letter] = tint;
    }
    EXPECT_NE(palette.at('g'), palette.at('m'));
    EXPECT_NE(palette.at('g'), palette.at('d'));
    EXPECT_NE(palette.at('m'), palette.at('d'));
    expect_pixels(*picture, {"rgmb", "dxrL", "LwLb"}, palette);
}

TEST(picture_size, default_and_fitted_sizes) {
    const struct {
        std::int32_t width, height, fit;
        std::int32_t want_width, want_height;
    } kCases[] = {
        {1, 1, 0, 512, 512},      // k = 512
        {16, 10, 0, 512, 320},    // k = 32
        {513, 2, 0, 513, 2},      // k = 1: larger than 512 stays one pixel a square
        {4096, 3, 0, 4096, 3},    // the largest side kept whole
        {10, 5000, 0, 10, 4096},  // taller: sampled down on that side only
        {16, 10, 100, 96, 60},    // fitted: k = 100 / 16 = 6
        {5000, 10, 100, 100, 1},  // fitted below one pixel a square, at least one pixel
        {5000, 2500, 1000, 1000, 500},
    };
    for (const auto& c : kCases) {
        YORLData model;
        model.init_grid(c.width, c.height, 0, 0);
        PictureOptions options;
        options.fit = c.fit;
        const auto picture = draw_picture(model, options);
        ASSERT_TRUE(picture) << c.width << " x " << c.height;
        EXPECT_EQ(picture->width, c.want_width) << c.width << " x " << c.height << " in " << c.fit;
        EXPECT_EQ(picture->height, c.want_height)
            << c.width << " x " << c.height << " in " << c.fit;
        EXPECT_EQ(picture->rgb.size(), static_cast<std::size_t>(c.want_width) * c.want_height * 3);
    }
}

TEST(picture_size, a_wide_map_is_sampled_down_to_4096_pixels_without_losing_cities) {
    // 5000 x 10: water in the western half of the squares, land in the eastern half.
    YORLData model;
    model.init_grid(5000, 10, 0, 0);
    for (std::int32_t y = 0; y < 10; ++y) {
        for (std::int32_t x = 0; x < 5000; ++x)
            model.grid[static_cast<std::size_t>(y * 5000 + x)] = x < 2500 ? 'A' : 'L';
    }
    // Cities on squares that the sampling of the terrain passes over, and on the last square.
    for (const auto& [x, y] : {std::pair{1, 0}, std::pair{3001, 5}, std::pair{4999, 9}}) {
        CityRecord c;
        c.x = static_cast<std::uint16_t>(x);
        c.y = static_cast<std::uint16_t>(y);
        model.cities.push_back(c);
    }
    const auto picture = draw_picture(model, {});
    ASSERT_TRUE(picture);
    const std::map<char, Rgb> terrain = documented_terrain_colours();
    ASSERT_EQ(picture->width, 4096);
    ASSERT_EQ(picture->height, 10);
    int wrong = 0;
    for (std::int32_t y = 0; y < 10; ++y) {
        for (std::int32_t x = 0; x < 4096; ++x) {
            const bool city = (y == 0 && x == 0) || (y == 5 && x == 2458) || (y == 9 && x == 4095);
            const Rgb want = city ? kWhite : terrain.at(x < 2048 ? 'A' : 'L');
            if (picture->at(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(picture_size, an_empty_map_has_no_picture_and_says_so) {
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{0, 7}, std::pair{7, 0}}) {
        YORLData model;
        model.init_grid(w, h, 0, 0);
        std::string reason;
        EXPECT_FALSE(draw_picture(model, {}, &reason)) << w << " x " << h;
        EXPECT_NE(reason.find("no squares"), std::string::npos) << reason;
    }
    // Beside a document, nothing is written and the reason says why.
    TempDir dir;
    YORLData model;
    SystemFileOps ops;
    std::string reason;
    EXPECT_FALSE(write_document_picture(false, model, dir.file("empty_YORL"), 0, ops, reason));
    EXPECT_NE(reason.find("no squares"), std::string::npos) << reason;
    EXPECT_TRUE(dir.entries().empty());
}

TEST(picture_legend, names_every_terrain_letter_the_marks_and_the_players) {
    const YORLData model = two_player_scenario();
    const struct {
        bool scenario;
        const char* city;  // what a city of no owner is called
        std::vector<Rgb> players;
    } kCases[] = {{false, "city", {}}, {true, "unowned city", {kRed, kBlue}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.city);
        PictureOptions options;
        options.scenario = c.scenario;
        const std::vector<LegendEntry> legend = picture_legend(model, options);
        // Every terrain letter of the user's guide, in the colour it gives (a city square is
        // drawn as a city).
        const std::map<char, Rgb> terrain = documented_terrain_colours();
        for (const auto& [letter, colour] : terrain) {
            if (letter != 'C') {
                EXPECT_EQ(legend_colour(legend, std::string(1, letter) + ":"), colour) << letter;
            }
        }
        EXPECT_EQ(legend_colour(legend, c.city), kWhite);
        // Each mark a colour of its own, none of them a terrain's: the picture shows which
        // squares have which.
        std::vector<Rgb> marks;
        for (const char* mark : {"resource", "road", "mine", "wasteland"}) {
            const std::optional<Rgb> colour = legend_colour(legend, mark);
            ASSERT_TRUE(colour) << mark;
            for (const auto& [letter, shade] : terrain)
                EXPECT_NE(*colour, shade) << mark << " and " << letter;
            for (const Rgb other : marks)
                EXPECT_NE(*colour, other) << mark;
            marks.push_back(*colour);
        }
        // A scenario's players, each in the first colour of its entry; a map has none.
        for (std::size_t i = 0; i <= model.players.size(); ++i) {
            const std::optional<Rgb> player =
                legend_colour(legend, "player " + std::to_string(i + 1) + ":");
            if (i < c.players.size()) {
                EXPECT_EQ(player, c.players[i]) << i;
            } else {
                EXPECT_FALSE(player) << i;
            }
        }
    }
}

// The pixels of a PNG file.
std::optional<Picture> decode_png(const std::string& bytes) {
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 3);
    if (pixels == nullptr)
        return std::nullopt;
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
    stbi_image_free(pixels);
    return picture;
}

TEST(picture_png, a_written_picture_decodes_to_its_pixels) {
    TempDir dir;
    const YORLData model = two_player_scenario();
    SystemFileOps ops;
    std::string reason;
    ASSERT_TRUE(write_document_picture(true, model, dir.file("two_YORL_SCN"), 20, ops, reason))
        << reason;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"two_YORL_SCN.png"});
    const auto decoded = decode_png(test_support::read_file(dir.file("two_YORL_SCN.png")));
    ASSERT_TRUE(decoded);
    expect_pixels(*decoded, kScenarioPixels, scenario_palette(*decoded, 5, 5));
}

// A picture of more colours than a palette holds (300 players, each with a city of its own
// colour) is written with every pixel's own colour; a map sampled down, its marks drawn over each
// other, decodes to the pixels drawn.
TEST(picture_png, pictures_of_many_colours_and_sampled_down_maps_decode_to_their_pixels) {
    YORLData many = map_of({std::string(300, 'L'), std::string(300, 'A')});
    for (std::int32_t i = 0; i < 300; ++i) {
        many.players.push_back(PlayerEntry{i % 256, i / 256 * 40, 7, 0, 0, 0, 0});
        CityRecord c;
        c.x = static_cast<std::uint16_t>(i);
        c.y = static_cast<std::uint16_t>(i % 2);
        c.gid = i + 1;
        many.cities.push_back(c);
        many.scenario_cities.push_back(ScenarioCity{i + 1, i, 0, 0});
    }
    YORLData sampled = map_of(std::vector<std::string>(30, std::string(50, 'L')));
    for (std::uint16_t y = 0; y < 30; ++y) {
        for (std::uint16_t x = 0; x < 50; ++x) {
            if ((x + y) % 3 == 0)
                sampled.set_wasteland(Loc{x, y});
            if ((x * y) % 4 == 1)
                sampled.set_resource(1, Loc{x, y});
            if ((x + 2 * y) % 5 == 0)
                sampled.set_road(Loc{x, y});
        }
    }
    const struct {
        const char* name;
        const YORLData& model;
        std::int32_t fit;
    } cases[] = {{"many colours", many, 0}, {"sampled down", sampled, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        SystemFileOps ops;
        std::string reason;
        ASSERT_TRUE(write_document_picture(true, c.model, dir.file("m_YORL"), c.fit, ops, reason))
            << reason;
        const auto decoded = decode_png(test_support::read_file(dir.file("m_YORL.png")));
        ASSERT_TRUE(decoded);
        PictureOptions options;
        options.scenario = true;
        options.fit = c.fit;
        const auto drawn = draw_picture(c.model, options);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(decoded->width, drawn->width);
        EXPECT_EQ(decoded->height, drawn->height);
        EXPECT_TRUE(decoded->rgb == drawn->rgb);
    }
}

TEST(picture_png, a_failed_write_leaves_no_file_and_an_earlier_picture_stays) {
    TempDir dir;
    const std::string document = dir.file("two_YORL");
    test_support::write_file(document + ".png", "earlier");
    const YORLData model = two_player_scenario();
    for (int failing = 0; failing < 3; ++failing) {
        test_support::FailingFileOps ops(failing);
        std::string reason;
        EXPECT_FALSE(write_document_picture(false, model, document, 0, ops, reason));
        EXPECT_NE(reason.find("two_YORL.png not written: "), std::string::npos) << reason;
        EXPECT_EQ(test_support::read_file(document + ".png"), "earlier");
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"two_YORL.png"});
}

#ifdef YORL_CONVERT_PATH
std::string example(const char* name) {
    return std::string(YORL_SOURCE_DIR) + "/examples/" + name;
}

TEST(picture_tool, picture_option_writes_a_png_beside_each_document) {
    TempDir dir;
    std::filesystem::copy_file(example("island.kol"), dir.file("island.kol"));
    std::filesystem::copy_file(example("invasion.scn"), dir.file("invasion.scn"));
    const auto run = test_support::run_program(YORL_CONVERT_PATH, {"--picture", dir.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"invasion.scn", "invasion_YORL_SCN",
                                                       "invasion_YORL_SCN.png", "island.kol",
                                                       "island_YORL", "island_YORL.png"}));
    // 16 x 10 squares, 32 pixels each; the corner square is the island's sea.
    const auto island = decode_png(test_support::read_file(dir.file("island_YORL.png")));
    ASSERT_TRUE(island);
    EXPECT_EQ(island->width, 512);
    EXPECT_EQ(island->height, 320);
    EXPECT_EQ(island->at(0, 0), documented_terrain_colours().at('W'));
    const auto invasion = decode_png(test_support::read_file(dir.file("invasion_YORL_SCN.png")));
    ASSERT_TRUE(invasion);

    // --picture-size fits it within N x N pixels; without --picture it is a usage error.
    const auto fitted = test_support::run_program(
        YORL_CONVERT_PATH, {"--picture", "--picture-size", "100", dir.file("island.kol")});
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    const auto small = decode_png(test_support::read_file(dir.file("island_YORL.png")));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 96);
    EXPECT_EQ(small->height, 60);
    const auto alone =
        test_support::run_program(YORL_CONVERT_PATH, {"--picture-size", "100", dir.file("x.kol")});
    EXPECT_NE(alone.status, 0);
    EXPECT_NE(alone.status, 1);
    // No side is drawn larger than 4096 pixels, so no larger fit is taken: one square fitted to
    // 65536 x 65536 would ask for 12 GB.
    const auto huge = test_support::run_program(
        YORL_CONVERT_PATH, {"--picture", "--picture-size", "4097", dir.file("island.kol")});
    EXPECT_EQ(huge.status, 2) << huge.err;
}

TEST(picture_tool, a_failed_picture_fails_the_file_and_the_report_stays_the_conversions) {
    TempDir dir;
    std::filesystem::copy_file(example("island.kol"), dir.file("island.kol"));
    std::filesystem::copy_file(example("continent.map"), dir.file("continent.map"));
    // A KOLT map of 0 x 0 squares, which has no picture.
    test_support::KoltMapFields empty;
    empty.width = 0;
    empty.height = 0;
    test_support::write_file(dir.file("empty.kol"), test_support::kolt_map_bytes(empty));
    const struct {
        const char* source;
        const char* document;
        bool folder_in_the_way;  // a folder where the picture belongs: no file can replace it
    } cases[] = {
        {"island.kol", "island_YORL", true},
        {"continent.map", "continent_YORL", true},
        {"empty.kol", "empty_YORL", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string source = dir.file(c.source);
        const std::string document = dir.file(c.document);
        const auto plain = test_support::run_program(YORL_CONVERT_PATH, {source});
        ASSERT_EQ(plain.status, 0) << plain.err;
        const std::string written = test_support::read_file(document);
        std::filesystem::remove(document);
        if (c.folder_in_the_way)
            std::filesystem::create_directory(document + ".png");
        const auto run = test_support::run_program(YORL_CONVERT_PATH, {"--picture", source});
        EXPECT_EQ(run.status, 1);
        const std::string reason = c.folder_in_the_way ? document + ".png not written: is a folder"
                                                       : std::string(kNoPictureReason);
        EXPECT_EQ(run.err, "yorl-convert: " + document + ": " + reason + "\n");
        // The document was written: the report says so, as without the picture.
        EXPECT_EQ(run.out, plain.out);
        EXPECT_EQ(test_support::read_file(document), written);
        EXPECT_EQ(std::filesystem::is_directory(document + ".png"), c.folder_in_the_way);
    }
}
#endif

}  // namespace
