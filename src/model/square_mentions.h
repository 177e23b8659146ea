// Square lists in bulk: every mention of a square in the resource, road, mine and wasteland
// lists, merged into one detail per square without a table lookup per mention.
#pragma once

#include <cstdint>
#include <vector>

#include "model/large_block.h"
#include "model/square_index.h"
#include "model/yorl_data.h"

/// One entry of a square list.
struct SquareMention {
    enum class Kind : std::uint8_t { resource, road, mine, wasteland };
    Loc loc;
    std::int32_t value = 0;  // the resource value; unused by the other kinds
    Kind kind = Kind::road;
};

/// Merges the entries of square lists, in list order, into the model's square details as the
/// model's setters called entry by entry would: one detail per square in order of first mention,
/// holding the last resource value and the road, mine and wasteland marks. finish() completes the
/// details after the last entry.
///
/// Most entries name a square for the first time, which a bit per grid square tells cheaply, and
/// such an entry just appends its detail. Entries naming a square again wait for finish(), which
/// looks up only the squares they name; applied in list order after the first mention, they leave
/// each detail as the setters would. A model that has details already, or no grid, gets the
/// setters themselves.
class SquareMentionMerger {
public:
    explicit SquareMentionMerger(YORLData& model);

    /// Room for count more entries.
    void reserve(std::size_t count);
    /// Asks for the memory that an entry at loc will touch (a hint, some entries ahead).
    void prefetch(Loc loc) const {
        if (inside(loc)) __builtin_prefetch(&named_[bit_of(loc) / 64], 1);
    }
    void add(const SquareMention& m) {
        if (bulk_ && inside(m.loc)) {
            const std::size_t bit = bit_of(m.loc);
            std::uint64_t& word = named_[bit / 64];
            const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
            if ((word & mask) != 0) {
                later_.push_back(m);
                return;
            }
            word |= mask;
            SquareDetail detail{m.loc.x, m.loc.y, 0, 0, 0, 0};
            apply(m, detail);
            model_.square_details.push_back(detail);
            return;
        }
        add_slowly(m);
    }
    void finish();

private:
    static void apply(const SquareMention& m, SquareDetail& detail) {
        switch (m.kind) {
            case SquareMention::Kind::resource: detail.resource = m.value; break;
            case SquareMention::Kind::road: detail.road = 1; break;
            case SquareMention::Kind::mine: detail.mine = 1; break;
            case SquareMention::Kind::wasteland: detail.wasteland = 1; break;
        }
    }
    // False for every square when bits are not kept.
    bool inside(Loc loc) const { return loc.x < width_ && loc.y < height_; }
    std::size_t bit_of(Loc loc) const { return loc.y * width_ + loc.x; }
    // An entry outside the grid (listed like any other, with no bit: looked up at once), or any
    // entry when the setters do the work.
    void add_slowly(const SquareMention& m);

    YORLData& model_;
    bool bulk_;
    std::size_t width_ = 0;  // of the bits; 0 when none are kept
    std::size_t height_ = 0;
    LargeVector<std::uint64_t> named_;  // a bit per grid square named so far
    SquareIndex outside_;               // squares outside the grid, to their details
    std::vector<SquareMention> later_;  // entries naming a square inside the grid again
};
