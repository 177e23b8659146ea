// A bounds-checked big-endian cursor over a KOLT file, held in memory whole or read through a
// window, and the six primitive readers on top of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kolt/kolt_failure.h"
#include "model/report_text.h"
#include "model/yorl_data.h"
#include "model/zero_text.h"
#include "platform/source_file.h"

/// Reads forward through a file's bytes; every take fails instead of reading past the end.
/// The bytes are either all in memory, or read from a source through a window of a fixed size.
class KoltCursor {
  public:
    KoltCursor() = default;
    explicit KoltCursor(std::span<const std::uint8_t> bytes) : window_(bytes) {}
    explicit KoltCursor(std::string_view bytes)
        : KoltCursor(std::span<const std::uint8_t>(
              reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) {}
    /// The cursor only borrows its bytes: a temporary string would be gone before the reads.
    explicit KoltCursor(std::string&&) = delete;
    /// The bytes of source, through a window of at most window bytes.
    KoltCursor(SourceFile& source, std::size_t window) : window_(source, window) {}

    /// The bytes not yet taken.
    std::uint64_t remaining() const { return window_.remaining(); }
    /// The offset of the next byte from the start of the file: the bytes taken or skipped.
    std::uint64_t position() const { return window_.position(); }

    /// The next n bytes (n at least 1), or null (and nothing consumed) when fewer than n remain.
    /// The bytes stay valid until the next take or skip.
    const std::uint8_t* take(std::size_t n) { return window_.take(n); }

    /// Moves forward by n bytes; false (and nothing consumed) when fewer than n remain.
    bool skip(std::size_t n) { return window_.skip(n); }

    /// True when count entries of at least entry_bytes each can still be in the file. A count
    /// of 0 or less has no entries and always fits.
    bool fits(std::int64_t count, std::size_t entry_bytes) const {
        return count <= 0 || static_cast<std::uint64_t>(count) <=
                                 remaining() / (entry_bytes == 0 ? 1 : entry_bytes);
    }

  private:
    SourceWindow window_;
};

/// A colour triple: red, green, blue in file order.
struct KoltRgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

/// A KOLT string: the stored bytes (the terminator included when the file has one), at most the
/// first kKoltStringKept of them, or no string for a length of 0.
using KoltString = std::optional<std::string>;

/// The most bytes of a string that are kept. Every use of a string reads it up to its first zero
/// byte and uses at most a report's length of it (names and the description are shorter still),
/// so the bytes past these change nothing; they are skipped, and a string of a gigabyte takes
/// neither memory nor a window of its size.
inline constexpr std::size_t kKoltStringKept = ReportText::kCapacity;

/// The text of a string as the report and the model use it: up to the first zero byte, or all of
/// its bytes when none is zero (so nothing past the stored bytes is read); the empty text for no
/// string.
inline std::string_view kolt_text(const KoltString& s) {
    return s ? text_to_zero(*s) : std::string_view{};
}

inline std::uint16_t kolt_be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::int32_t kolt_be32(const std::uint8_t* p) {
    return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                     (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
}

/// A signed big-endian 32-bit integer. On failure the destination is not to be relied on.
inline bool read_int32(std::int32_t& dest, KoltCursor& in) {
    const std::uint8_t* p = in.take(4);
    if (p == nullptr)
        return false;
    dest = kolt_be32(p);
    return true;
}

/// One byte as stored; false at the end of the file.
inline bool read_byte(std::uint8_t& dest, KoltCursor& in) {
    const std::uint8_t* p = in.take(1);
    if (p == nullptr)
        return false;
    dest = p[0];
    return true;
}

/// An unsigned big-endian 16-bit integer. On failure the destination is not to be relied on.
inline bool read_int16(std::uint16_t& dest, KoltCursor& in) {
    const std::uint8_t* p = in.take(2);
    if (p == nullptr)
        return false;
    dest = kolt_be16(p);
    return true;
}

/// A location, column x then row y. On failure the destination is left as it was.
inline bool read_loc(Loc& dest, KoltCursor& in) {
    const std::uint8_t* p = in.take(4);
    if (p == nullptr)
        return false;
    dest = Loc{kolt_be16(p), kolt_be16(p + 2)};
    return true;
}

/// A colour triple. On failure the destination is not to be relied on.
inline bool read_rgb(KoltRgb& dest, KoltCursor& in) {
    const std::uint8_t* p = in.take(3);
    if (p == nullptr)
        return false;
    dest = KoltRgb{p[0], p[1], p[2]};
    return true;
}

/// A 4-byte big-endian length, then that many bytes, of which the first kKoltStringKept are kept.
/// Length 0 gives no string and success. When the length cannot be read the destination is
/// untouched. A failure names field, the string being read.
///
/// The product's own rule for hostile files: a length that is negative, or needs more bytes than
/// remain, is refused before anything is allocated, and the destination is then no string, so a
/// length of 2 GB in a 100-byte file never allocates 2 GB.
[[nodiscard]] inline KoltFailure read_string(KoltString& dest, KoltCursor& in, KoltField field) {
    std::int32_t length = 0;
    if (!read_int32(length, in))
        return kolt_stream_ends(in.position());
    if (length == 0) {
        dest.reset();
        return {};
    }
    if (length < 0 || static_cast<std::uint64_t>(length) > in.remaining()) {
        dest.reset();
        // Said at the length's first byte, the four just taken.
        return kolt_length_refusal(field, length, in.position() - 4, in.remaining());
    }
    const std::size_t kept = std::min(static_cast<std::size_t>(length), kKoltStringKept);
    const std::uint8_t* p = in.take(kept);
    if (p == nullptr) {
        dest.reset();
        return kolt_stream_ends(in.position());
    }
    // Reuses the destination's buffer when it already holds one: the result is the same owned
    // buffer, without an allocation per name.
    if (!dest)
        dest.emplace();
    dest->assign(reinterpret_cast<const char*>(p), kept);
    if (!in.skip(static_cast<std::size_t>(length) - kept)) {
        dest.reset();
        return kolt_stream_ends(in.position());
    }
    return {};
}
