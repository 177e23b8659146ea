// Why a KOLT read failed: one value, made where the read stops and carried out of the reader
// unchanged; its words are made from it at the edge.
#pragma once

#include <cstdint>
#include <string>

/// The parts of a KOLT file in the order they are read.
enum class KoltPart : std::uint8_t { players, header, terrain, square_lists, units };

/// The values of a KOLT file that a reader can refuse.
enum class KoltField : std::uint8_t {
    none,
    player_count,
    type_count,
    triple_count,
    // Of a string (the description, the database names, a location string, a unit's name) its
    // length is what is refused.
    description,
    terrain_database,
    unit_database,
    width,
    height,
    terrain,  // the grid of width x height codes
    resource_count,
    road_count,
    mine_count,
    ctf_spawn_count,
    koth_square_count,
    wasteland_count,
    loc_string_count,
    loc_string,
    unit_count,
    unit_name,
};

/// What made a KOLT read stop.
enum class KoltFailureKind : std::uint8_t {
    none,
    /// The stream ends before the value being read is whole (offset: where reading stopped).
    stream_ends,
    /// A width, height, list count or string length below 0 (value: it).
    negative,
    /// A list count, string length or terrain grid that needs more bytes than are left after it
    /// (value: the count or length, or the width with the height in other; left: the bytes).
    beyond_file,
    /// A width or height that is not 0 on a map whose other side is 0: no squares, but up to two
    /// billion empty rows in the document (value: it; other: the other side).
    no_squares,
};

/// Why a KOLT read failed; kind is none after a read that succeeded.
struct KoltFailure {
    KoltFailureKind kind = KoltFailureKind::none;
    /// The part being read when it stopped.
    KoltPart part = KoltPart::players;
    /// The value refused; none for a stream that ends.
    KoltField field = KoltField::none;
    std::int32_t value = 0;
    std::int32_t other = 0;
    /// The offset of the refused value's first byte, or of the byte where the stream ended.
    std::uint64_t offset = 0;
    std::uint64_t left = 0;

    bool failed() const { return kind != KoltFailureKind::none; }
};

/// The stream ends at offset: a value could not be read whole.
[[nodiscard]] inline KoltFailure kolt_stream_ends(std::uint64_t offset) {
    KoltFailure failure;
    failure.kind = KoltFailureKind::stream_ends;
    failure.offset = offset;
    return failure;
}

/// The value of field at offset is refused for kind.
[[nodiscard]] inline KoltFailure kolt_refusal(KoltFailureKind kind, KoltField field,
                                              std::int32_t value, std::uint64_t offset) {
    KoltFailure failure;
    failure.kind = kind;
    failure.field = field;
    failure.value = value;
    failure.offset = offset;
    return failure;
}

/// The length of the string field at offset refused: negative, or more than the left bytes that
/// follow it.
[[nodiscard]] KoltFailure kolt_length_refusal(KoltField field, std::int32_t length,
                                              std::uint64_t offset, std::uint64_t left);

/// The failure in a few words, each naming what was refused, its value and its byte: "not a
/// KOLT file: the stream ends inside the header at byte 7", "not a KOLT file: the width at byte
/// 18 is -1, below 0".
std::string kolt_failure_reason(const KoltFailure& failure);
