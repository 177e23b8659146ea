// The colours of a picture being drawn, each with its index in the order they were first drawn
// (the terrain colours first): the palette that a drawn row's pixels point into. The few colours
// a picture fills with and the results of its few kinds of tint are remembered in small tables,
// so that most rectangles and runs of pixels need no search; those lookups are inline here, as
// the row renderer makes them for every shape it draws.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "picture/picture.h"

class ColourTable {
  public:
    ColourTable();

    /// The index of a colour, added at the end the first time it is asked for.
    std::uint32_t index_of(Rgb c) {
        const std::uint32_t key = packed(c);
        Recent& r = recent_[(key * 2654435761u) >> 24];
        if (r.key == key + 1)
            return r.index;
        r = Recent{key + 1, add(c, key)};
        return r.index;
    }
    /// The index of the colour at index base tinted percent of the way to mark.
    std::uint32_t tinted(std::uint32_t base, Rgb mark, int percent) {
        std::vector<std::uint32_t>& results = tint_results(mark, percent);
        if (base < results.size() && results[base] != kUnknown)
            return results[base];
        return add_tint(results, base, mark, percent);
    }
    const std::vector<Rgb>& colours() const { return colours_; }

  private:
    static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
    struct Recent {
        std::uint32_t key = 0;  // the packed colour plus one; 0 for none
        std::uint32_t index = 0;
    };
    struct Tint {
        std::uint32_t mark;
        int percent;
        std::vector<std::uint32_t> results;  // by the index of the colour tinted
    };

    static std::uint32_t packed(Rgb c) {
        return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    std::vector<std::uint32_t>& tint_results(Rgb mark, int percent) {
        for (Tint& t : tints_) {
            if (t.mark == packed(mark) && t.percent == percent)
                return t.results;
        }
        return add_tint_kind(mark, percent);
    }
    // What the lookups above do not find: the index of a colour not in the recent table, a
    // colour's tint not made before, a kind of tint not drawn before.
    std::uint32_t add(Rgb c, std::uint32_t key);
    std::uint32_t add_tint(std::vector<std::uint32_t>& results, std::uint32_t base, Rgb mark,
                           int percent);
    std::vector<std::uint32_t>& add_tint_kind(Rgb mark, int percent);

    std::vector<Rgb> colours_;
    std::unordered_map<std::uint32_t, std::uint32_t> index_;
    std::array<Recent, 256> recent_{};
    std::vector<Tint> tints_;  // the picture draws four kinds of tint
};
