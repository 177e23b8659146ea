// Merging square lists in bulk. A lookup per mention in a table of millions of squares waits for
// memory every time; most mentions name a square for the first time, which a bit per grid square
// tells cheaply, and such a mention just appends its detail. Mentions of a square already named
// wait until the end, when only the squares they name are looked up; applied in list order after
// the first mention, they leave each detail as the setters would.
#include "model/square_mentions.h"

#include <array>
#include <vector>

#include "model/large_block.h"
#include "model/square_index.h"

namespace {

using Kind = SquareMention::Kind;

void apply(const SquareMention& m, SquareDetail& detail) {
    switch (m.kind) {
        case Kind::resource: detail.resource = m.value; break;
        case Kind::road: detail.road = 1; break;
        case Kind::mine: detail.mine = 1; break;
        case Kind::wasteland: detail.wasteland = 1; break;
    }
}

// One bit per grid square.
class SquareBits {
public:
    SquareBits(std::size_t width, std::size_t height)
        : width_(width), height_(height), words_((width * height + 63) / 64, 0) {}

    bool inside(Loc loc) const { return loc.x < width_ && loc.y < height_; }
    // Sets the bit of a square inside the grid and tells whether it was set before.
    bool test_and_set(Loc loc) {
        const std::size_t bit = loc.y * width_ + loc.x;
        std::uint64_t& word = words_[bit / 64];
        const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
        const bool was = (word & mask) != 0;
        word |= mask;
        return was;
    }
    // Asks for the bit's memory ahead of its use.
    void prefetch(Loc loc) const {
        if (inside(loc)) __builtin_prefetch(&words_[(loc.y * width_ + loc.x) / 64], 1);
    }

private:
    std::size_t width_;
    std::size_t height_;
    LargeVector<std::uint64_t> words_;
};

// The filter in front of the table of squares named again: 65,536 bits (8 KB).
constexpr int kFilterShift = 16;
constexpr std::size_t kFilterBits = std::size_t{1} << kFilterShift;

std::size_t filter_bit(std::uint32_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kFilterShift));
}

void apply_by_setters(YORLData& model, std::span<const SquareMention> mentions) {
    for (const SquareMention& m : mentions) {
        switch (m.kind) {
            case Kind::resource: model.set_resource(m.value, m.loc); break;
            case Kind::road: model.set_road(m.loc); break;
            case Kind::mine: model.set_mine(m.loc); break;
            case Kind::wasteland: model.set_wasteland(m.loc); break;
        }
    }
}

}  // namespace

void add_square_mentions(YORLData& model, std::span<const SquareMention> mentions) {
    if (!model.square_details.empty() || model.grid.empty()) {
        // Details set before, or no grid to keep bits for: one lookup per mention.
        apply_by_setters(model, mentions);
        return;
    }
    LargeVector<SquareDetail>& details = model.square_details;
    details.reserve(mentions.size());  // at most one detail per mention
    SquareBits named(static_cast<std::size_t>(model.width), static_cast<std::size_t>(model.height));
    // Squares outside the grid (listed like any other) have no bit: they are looked up at once.
    SquareIndex outside;
    std::vector<const SquareMention*> later;
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < mentions.size(); ++i) {
        if (i + kAhead < mentions.size()) named.prefetch(mentions[i + kAhead].loc);
        const SquareMention& m = mentions[i];
        if (named.inside(m.loc)) {
            if (named.test_and_set(m.loc)) {
                later.push_back(&m);
                continue;
            }
        } else if (const std::uint32_t at = outside.find(m.loc.packed()); at != SquareIndex::kNone) {
            apply(m, details[at]);
            continue;
        } else {
            outside.insert(m.loc.packed(), static_cast<std::uint32_t>(details.size()));
        }
        SquareDetail detail{m.loc.x, m.loc.y, 0, 0, 0, 0};
        apply(m, detail);
        details.push_back(detail);
    }
    if (later.empty()) return;

    // The squares named again, and where their details are: a table of those squares only, and
    // in front of it a filter of one bit per hash, small enough to stay in the nearest cache,
    // which lets most details pass without a lookup.
    SquareIndex again;
    std::vector<std::uint32_t> detail_of;
    std::array<std::uint64_t, kFilterBits / 64> filter{};
    for (const SquareMention* m : later) {
        const std::uint32_t key = m->loc.packed();
        if (again.find(key) == SquareIndex::kNone) {
            again.insert(key, static_cast<std::uint32_t>(detail_of.size()));
            detail_of.push_back(0);
            const std::size_t bit = filter_bit(key);
            filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
    }
    for (std::size_t k = 0; k < details.size(); ++k) {
        const std::uint32_t key = Loc{details[k].x, details[k].y}.packed();
        const std::size_t bit = filter_bit(key);
        if ((filter[bit / 64] >> (bit % 64) & 1) == 0) continue;
        const std::uint32_t slot = again.find(key);
        if (slot != SquareIndex::kNone) detail_of[slot] = static_cast<std::uint32_t>(k);
    }
    for (const SquareMention* m : later) apply(*m, details[detail_of[again.find(m->loc.packed())]]);
}
