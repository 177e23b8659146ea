// The name table: the lowest empty slot is always the next one taken.
#include "varn/name_table.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

bool holds_name(const NameTable& table, std::uint16_t index) {
    return index < table.slots.size() && table.slots[index].used;
}

}  // namespace

std::uint16_t add_name(NameTable& table, std::string_view text) {
    // Offsets are 32-bit: a buffer that could not address the text has no room for it.
    if (text.size() > std::numeric_limits<std::uint32_t>::max() - table.text.size())
        return NO_NAME;
    const bool reuse = !table.freed.empty();
    if (!reuse && table.slots.size() >= kNameSlots)
        return NO_NAME;
    const NameSlot slot{true, static_cast<std::uint32_t>(table.text.size()),
                        static_cast<std::uint32_t>(text.size())};
    try {
        table.text.insert(table.text.end(), text.begin(), text.end());
        if (!reuse)
            table.slots.push_back(slot);
    } catch (const std::bad_alloc&) {
        // The table stays as it was: no slot taken, no text kept. A name without room is no
        // name, and the load goes on: this is the one want of memory a load does not fail on,
        // so it is caught here and does not travel as the load's failure value.
        table.text.resize(slot.offset);
        return NO_NAME;
    }
    if (!reuse)
        return static_cast<std::uint16_t>(table.slots.size() - 1);
    const std::uint16_t index = table.freed.top();
    table.freed.pop();
    table.slots[index] = slot;
    return index;
}

bool reserve_names(NameTable& table, std::size_t names, std::size_t bytes) {
    try {
        table.slots.reserve(std::min(table.slots.size() + names, kNameSlots));
        table.text.reserve(table.text.size() + bytes);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void free_name(NameTable& table, std::uint16_t index) {
    if (!holds_name(table, index))
        return;
    table.slots[index] = NameSlot{};
    table.freed.push(index);
}

void free_all_names(NameTable& table) {
    table = NameTable{};
}

std::string_view get_name(const NameTable& table, std::uint16_t index) {
    if (!holds_name(table, index))
        return "Unknown";
    const NameSlot& slot = table.slots[index];
    return {table.text.data() + slot.offset, slot.length};
}
