// The name table of the loaded VARN state: city and unit names in 65,500 numbered slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <string_view>
#include <vector>

/// The name index of no name.
inline constexpr std::uint16_t NO_NAME = 0xFFFF;
/// The number of slots.
inline constexpr std::size_t kNameSlots = 65500;

/// One slot: whether it holds a name, and where that name's text lies in the table's text
/// buffer.
struct NameSlot {
    bool used = false;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

/// Slots, each empty or holding one copy of a name. Changed only through the functions below.
/// The texts lie one after another in a single buffer, so that a load of 65,000 names makes a
/// few allocations rather than one each, and frees them all at once; a slot emptied and taken
/// again gets its new text at the end of the buffer.
struct NameTable {
    /// Every slot from slots.size() on is empty.
    std::vector<NameSlot> slots;
    std::vector<char> text;
    /// The empty slots below slots.size(), lowest first.
    std::priority_queue<std::uint16_t, std::vector<std::uint16_t>, std::greater<>> freed;
};

/// Stores a copy of text in the lowest-numbered empty slot and returns its number; NO_NAME when
/// every slot is taken or no memory is left.
std::uint16_t add_name(NameTable& table, std::string_view text);
/// Makes room for names more names of bytes bytes in all beyond those held, so that a load
/// that knows how many are coming does not grow the table step by step; false when the memory
/// cannot be had, and the table grows as it fills.
bool reserve_names(NameTable& table, std::size_t names, std::size_t bytes);
/// Empties one slot; NO_NAME, numbers outside the table and empty slots are ignored.
void free_name(NameTable& table, std::uint16_t index);
/// Empties every slot.
void free_all_names(NameTable& table);
/// The slot's text; "Unknown" for NO_NAME and for an empty slot. Valid until the next add_name.
std::string_view get_name(const NameTable& table, std::uint16_t index);
