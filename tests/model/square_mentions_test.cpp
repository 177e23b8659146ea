// Square lists merged in bulk give exactly the details of the model's setters called mention by
// mention, and a model keeps working with setters after a bulk merge.
#include "model/square_mentions.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Kind = SquareMention::Kind;

SquareMention mention(Kind kind, std::uint16_t x, std::uint16_t y, std::int32_t value = 0) {
    SquareMention m;
    m.kind = kind;
    m.loc = {x, y};
    m.value = value;
    return m;
}

// A whole list through a merger, as a reader feeds it.
void add_square_mentions(YORLData& model, const std::vector<SquareMention>& mentions) {
    SquareMentionMerger merger(model);
    merger.reserve(mentions.size());
    for (const SquareMention& m : mentions) {
        merger.prefetch(m.loc);
        merger.add(m);
    }
    merger.finish();
}

// The reference: the setters, one mention at a time.
YORLData by_setters(const std::vector<SquareMention>& mentions) {
    YORLData model;
    for (const SquareMention& m : mentions) {
        switch (m.kind) {
            case Kind::resource: model.set_resource(m.value, m.loc); break;
            case Kind::road: model.set_road(m.loc); break;
            case Kind::mine: model.set_mine(m.loc); break;
            case Kind::wasteland: model.set_wasteland(m.loc); break;
        }
    }
    return model;
}

void expect_same_details(const YORLData& got, const YORLData& want) {
    ASSERT_EQ(got.square_details.size(), want.square_details.size());
    for (std::size_t i = 0; i < want.square_details.size(); ++i) {
        const SquareDetail& g = got.square_details[i];
        const SquareDetail& w = want.square_details[i];
        ASSERT_EQ(std::tie(g.x, g.y, g.road, g.mine, g.resource, g.wasteland),
                  std::tie(w.x, w.y, w.road, w.mine, w.resource, w.wasteland))
            << "detail " << i;
    }
}

TEST(square_mentions, bulk_merge_matches_the_setters_on_random_lists) {
    // Small spans of squares force many repeats; spans wider than the grid put squares outside
    // it, which are listed all the same; a model without a grid takes the setters' way.
    struct Case {
        std::size_t count;
        std::uint32_t span_x;
        std::uint32_t span_y;
        std::int32_t width;
        std::int32_t height;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 1},           {7, 2, 2, 2, 2},         {500, 10, 10, 10, 10},
        {5000, 300, 200, 300, 200}, {5000, 40, 40, 30, 20},  {20000, 65536, 65536, 4000, 4000},
        {20000, 4000, 1, 4000, 1}, {20000, 1, 4000, 1, 4000}, {3000, 50, 50, 0, 0},
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        std::vector<SquareMention> mentions;
        for (std::size_t i = 0; i < c.count; ++i) {
            mentions.push_back(mention(static_cast<Kind>(rng() % 4),
                                       static_cast<std::uint16_t>(rng() % c.span_x),
                                       static_cast<std::uint16_t>(rng() % c.span_y),
                                       static_cast<std::int32_t>(rng())));
        }
        YORLData bulk;
        bulk.init_grid(c.width, c.height, 0, 0);
        add_square_mentions(bulk, mentions);
        SCOPED_TRACE(testing::Message() << c.count << " in " << c.width << " x " << c.height);
        expect_same_details(bulk, by_setters(mentions));
    }
}

TEST(square_mentions, no_mentions_add_nothing) {
    YORLData model;
    model.init_grid(4, 4, 0, 0);
    add_square_mentions(model, std::vector<SquareMention>{});
    EXPECT_TRUE(model.square_details.empty());
}

TEST(square_mentions, setters_after_a_bulk_merge_find_the_merged_squares) {
    const std::vector<SquareMention> first = {mention(Kind::road, 3, 4),
                                              mention(Kind::resource, 1, 1, 5)};
    YORLData model;
    model.init_grid(10, 10, 0, 0);
    add_square_mentions(model, first);
    model.set_mine({3, 4});        // merged square: updated in place
    model.set_resource(8, {1, 1});
    model.set_road({9, 9});        // new square: appended
    // A second bulk call on a model that has details goes mention by mention.
    add_square_mentions(model, std::vector<SquareMention>{mention(Kind::wasteland, 9, 9),
                                                          mention(Kind::wasteland, 2, 2)});

    std::vector<SquareMention> all = first;
    all.push_back(mention(Kind::mine, 3, 4));
    all.push_back(mention(Kind::resource, 1, 1, 8));
    all.push_back(mention(Kind::road, 9, 9));
    all.push_back(mention(Kind::wasteland, 9, 9));
    all.push_back(mention(Kind::wasteland, 2, 2));
    expect_same_details(model, by_setters(all));
    EXPECT_EQ(model.square_details.size(), 4u);
}

}  // namespace
