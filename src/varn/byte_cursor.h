// A bounds-checked little-endian reader over the bytes of one record read from a VARN file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

/// Reads fields in order. A read past the end yields 0; it never touches memory outside the bytes
/// given.
class ByteCursor {
  public:
    explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() {
        if (!take(1))
            return 0;
        return bytes_[at_ - 1];
    }
    std::uint16_t u16() {
        if (!take(2))
            return 0;
        return static_cast<std::uint16_t>(bytes_[at_ - 2] | (bytes_[at_ - 1] << 8));
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() {
        if (!take(4))
            return 0;
        const std::uint8_t* p = &bytes_[at_ - 4];
        return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
               (std::uint32_t{p[3]} << 24);
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    /// The next count bytes as they are stored; an empty span past the end.
    std::span<const std::uint8_t> bytes(std::size_t count) {
        if (!take(count))
            return {};
        return bytes_.subspan(at_ - count, count);
    }
    void skip(std::size_t count) { take(count); }

  private:
    bool take(std::size_t count) {
        if (count > bytes_.size() - at_)
            return false;
        at_ += count;
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};
