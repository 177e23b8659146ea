// An open-addressing hash index from a packed square location to a position in a list.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

/// Flat table with linear probing, at most half full: about one memory access per lookup even
/// for millions of squares, where a node-based map would chase several pointers.
class SquareIndex {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    /// The position stored for key, or kNone.
    std::uint32_t find(std::uint32_t key) const {
        if (slots_.empty())
            return kNone;
        for (std::size_t i = home(key);; i = (i + 1) & mask_) {
            if (slots_[i].position == kNone)
                return kNone;
            if (slots_[i].key == key)
                return slots_[i].position;
        }
    }

    /// Stores position for a key that is not yet present.
    void insert(std::uint32_t key, std::uint32_t position) {
        if ((count_ + 1) * 2 > slots_.size())
            rebuild(slots_.empty() ? 64 : slots_.size() * 2);
        place(key, position);
        ++count_;
    }

  private:
    struct Slot {
        std::uint32_t key = 0;
        std::uint32_t position = kNone;
    };

    // A multiplicative hash: the high bits of the product spread neighbouring squares apart. The
    // multiplier is drawn afresh for each index, so that no file can choose squares that all
    // land on one slot and make every lookup walk the whole table.
    std::size_t home(std::uint32_t key) const {
        return static_cast<std::size_t>((key * multiplier_) >> 32) & mask_;
    }
    static std::uint64_t random_odd() {
        std::random_device random;
        return ((std::uint64_t{random()} << 32) | random()) | 1u;
    }
    void place(std::uint32_t key, std::uint32_t position) {
        std::size_t i = home(key);
        while (slots_[i].position != kNone)
            i = (i + 1) & mask_;
        slots_[i] = Slot{key, position};
    }
    void rebuild(std::size_t size) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(size, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.position != kNone)
                place(s.key, s.position);
        }
    }

    std::vector<Slot> slots_;
    std::uint64_t multiplier_ = random_odd();
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};
