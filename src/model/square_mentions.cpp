// Merging square lists in bulk, without the lookup per entry in a table of millions of squares
// that waits for memory every time.
#include "model/square_mentions.h"

#include <array>
#include <vector>

#include "model/large_block.h"
#include "model/square_index.h"

namespace {

// The filter in front of the table of squares named again: 65,536 bits (8 KB).
constexpr int kFilterShift = 16;
constexpr std::size_t kFilterBits = std::size_t{1} << kFilterShift;

std::size_t filter_bit(std::uint32_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kFilterShift));
}

}  // namespace

SquareMentionMerger::SquareMentionMerger(YORLData& model)
    : model_(model), bulk_(model.square_details.empty() && !model.grid.empty()) {
    if (bulk_) {
        width_ = static_cast<std::size_t>(model.width);
        height_ = static_cast<std::size_t>(model.height);
        named_.assign((width_ * height_ + 63) / 64, 0);
    }
}

void SquareMentionMerger::reserve(std::size_t count) {
    // At most one detail per entry.
    if (bulk_) model_.square_details.reserve(model_.square_details.size() + count);
}

void SquareMentionMerger::add_slowly(const SquareMention& m) {
    if (!bulk_) {
        switch (m.kind) {
            case SquareMention::Kind::resource: model_.set_resource(m.value, m.loc); break;
            case SquareMention::Kind::road: model_.set_road(m.loc); break;
            case SquareMention::Kind::mine: model_.set_mine(m.loc); break;
            case SquareMention::Kind::wasteland: model_.set_wasteland(m.loc); break;
        }
        return;
    }
    LargeVector<SquareDetail>& details = model_.square_details;
    if (const std::uint32_t at = outside_.find(m.loc.packed()); at != SquareIndex::kNone) {
        apply(m, details[at]);
        return;
    }
    outside_.insert(m.loc.packed(), static_cast<std::uint32_t>(details.size()));
    SquareDetail detail{m.loc.x, m.loc.y, 0, 0, 0, 0};
    apply(m, detail);
    details.push_back(detail);
}

void SquareMentionMerger::finish() {
    if (later_.empty()) return;
    LargeVector<SquareDetail>& details = model_.square_details;

    // The squares named again, and where their details are: a table of those squares only, and
    // in front of it a filter of one bit per hash, small enough to stay in the nearest cache,
    // which lets most details pass without a lookup.
    SquareIndex again;
    std::vector<std::uint32_t> detail_of;
    std::array<std::uint64_t, kFilterBits / 64> filter{};
    for (const SquareMention& m : later_) {
        const std::uint32_t key = m.loc.packed();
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
    for (const SquareMention& m : later_) apply(m, details[detail_of[again.find(m.loc.packed())]]);
    later_.clear();
}
