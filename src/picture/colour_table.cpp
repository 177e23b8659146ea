// The palette of a picture being drawn: what its inline lookups do not find, each colour added
// once, in the order it is first drawn.
#include "picture/colour_table.h"

#include "picture/palette.h"

namespace {

// A colour percent of the way from base to mark.
Rgb blend(Rgb base, Rgb mark, int percent) {
    auto mix = [percent](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((a * (100 - percent) + b * percent) / 100);
    };
    return Rgb{mix(base.r, mark.r), mix(base.g, mark.g), mix(base.b, mark.b)};
}

}  // namespace

ColourTable::ColourTable() {
    for (const TerrainColour& t : terrain_colours())
        index_of(t.colour);
}

std::uint32_t ColourTable::add(Rgb c, std::uint32_t key) {
    const auto [at, added] = index_.try_emplace(key, static_cast<std::uint32_t>(colours_.size()));
    if (added)
        colours_.push_back(c);
    return at->second;
}

std::uint32_t ColourTable::add_tint(std::vector<std::uint32_t>& results, std::uint32_t base,
                                    Rgb mark, int percent) {
    if (base >= results.size())
        results.resize(colours_.size(), kUnknown);
    results[base] = index_of(blend(colours_[base], mark, percent));
    return results[base];
}

std::vector<std::uint32_t>& ColourTable::add_tint_kind(Rgb mark, int percent) {
    tints_.push_back(Tint{packed(mark), percent, {}});
    return tints_.back().results;
}
