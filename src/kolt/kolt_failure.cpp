// The words of a KOLT read's failure.
#include "kolt/kolt_failure.h"

#include <string_view>

namespace {

// A string's length is what is refused of it.
bool is_string(KoltField field) {
    // A string field missing from this list falls to the default and is worded like a count: no
    // "the length of" in front, and "can hold" at the end. loc_string_count belongs there, being a
    // count and not a string.
    switch (field) {
        case KoltField::description:
        case KoltField::terrain_database:
        case KoltField::unit_database:
        case KoltField::loc_string:
        case KoltField::unit_name:
            return true;
        default:
            return false;
    }
}

std::string bytes_left(std::uint64_t left) {
    // Only 1 takes the singular: 0 gives "the 0 bytes left".
    return "the " + std::to_string(left) + (left == 1 ? " byte left" : " bytes left");
}

// The part's name: "the header", "a square list", ...
std::string_view kolt_part_name(KoltPart part) {
    switch (part) {
        case KoltPart::players:
            return "the players";
        case KoltPart::header:
            return "the header";
        case KoltPart::terrain:
            return "the terrain";
        case KoltPart::square_lists:
            return "a square list";
        case KoltPart::units:
            return "the units";
    }
    // Reached only by a value that is none of the enumerators above; the empty view then adds
    // nothing to the sentence.
    return {};
}

// The field's name: "the width", "the road count", "a unit's name", ...
std::string_view kolt_field_name(KoltField field) {
    switch (field) {
        case KoltField::none:
            return {};
        case KoltField::player_count:
            return "the player count";
        case KoltField::type_count:
            return "a player's type count";
        case KoltField::triple_count:
            return "the triple count";
        case KoltField::description:
            return "the description";
        case KoltField::terrain_database:
            return "the terrain database name";
        case KoltField::unit_database:
            return "the unit database name";
        case KoltField::width:
            return "the width";
        case KoltField::height:
            return "the height";
        case KoltField::terrain:
            return "the terrain";
        case KoltField::resource_count:
            return "the resource count";
        case KoltField::road_count:
            return "the road count";
        case KoltField::mine_count:
            return "the mine count";
        case KoltField::ctf_spawn_count:
            return "the CTF spawn count";
        case KoltField::koth_square_count:
            return "the KOTH square count";
        case KoltField::wasteland_count:
            return "the wasteland count";
        case KoltField::loc_string_count:
            return "the location string count";
        case KoltField::loc_string:
            return "a location string";
        case KoltField::unit_count:
            return "the unit count";
        case KoltField::unit_name:
            return "a unit's name";
    }
    return {};
}

}  // namespace

// Does not compare length with left itself: read_string calls it only for a length that is
// negative or larger than what remains, so one that is not negative counts as beyond the file.
KoltFailure kolt_length_refusal(KoltField field, std::int32_t length, std::uint64_t offset,
                                std::uint64_t left) {
    // A negative length leaves here without left, since its message never mentions the remaining
    // bytes.
    if (length < 0)
        return kolt_refusal(KoltFailureKind::negative, field, length, offset);
    KoltFailure failure = kolt_refusal(KoltFailureKind::beyond_file, field, length, offset);
    failure.left = left;
    return failure;
}

// Call it only for a failure that has failed, as read_source does: even kind none gets the "not a
// KOLT file" opening. A road count of 9 at byte 60 with 5 bytes left ends as "the road count at
// byte 60 is 9, more than the 5 bytes left can hold".
std::string kolt_failure_reason(const KoltFailure& failure) {
    std::string reason = "not a KOLT file: ";
    // A stream end has no refused value, so only part and offset are used. read_string hands over
    // just the offset, so the part has to be set by the time the failure arrives here.
    if (failure.kind == KoltFailureKind::stream_ends) {
        reason += "the stream ends inside ";
        reason += kolt_part_name(failure.part);
        reason += " at byte " + std::to_string(failure.offset);
        return reason;
    }
    // The refused value, where it lies and what it is: "the road count at byte 60 is 9".
    if (is_string(failure.field))
        reason += "the length of ";
    reason += kolt_field_name(failure.field);
    reason += " at byte " + std::to_string(failure.offset) + " is ";
    // The terrain is refused for its two dimensions together: value 300 and other 200 read "300 x
    // 200 squares". They are printed side by side and not multiplied, so nothing can overflow
    // here.
    if (failure.field == KoltField::terrain) {
        reason +=
            std::to_string(failure.value) + " x " + std::to_string(failure.other) + " squares";
    } else {
        reason += std::to_string(failure.value);
    }
    switch (failure.kind) {
        case KoltFailureKind::negative:
            reason += ", below 0";
            break;
        case KoltFailureKind::beyond_file:
            reason += ", more than " + bytes_left(failure.left);
            // A string's length is already in bytes and compares directly with the bytes left; a
            // count is in entries, hence "can hold".
            if (!is_string(failure.field))
                reason += " can hold";
            break;
        case KoltFailureKind::no_squares:
            // The field names the refused dimension and other holds the opposite one: a width of 0
            // with other 40 ends in "is 0 on a map of height 40".
            reason +=
                failure.field == KoltField::width ? " on a map of height " : " on a map of width ";
            reason += std::to_string(failure.other);
            break;
        case KoltFailureKind::none:
        // Already returned above; listed so that the switch covers the enumeration without a
        // default.
        case KoltFailureKind::stream_ends:
            break;
    }
    return reason;
}
