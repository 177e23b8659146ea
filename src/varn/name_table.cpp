// The name table: the lowest empty slot is always the next one taken.
#include "varn/name_table.h"

#include <new>
#include <utility>

std::uint16_t add_name(NameTable& table, std::string_view text) {
    try {
        std::string copy(text);
        if (!table.freed.empty()) {
            const std::uint16_t slot = table.freed.top();
            table.freed.pop();
            table.slots[slot] = std::move(copy);
            return slot;
        }
        if (table.slots.size() >= kNameSlots) return NO_NAME;
        table.slots.emplace_back(std::move(copy));
        return static_cast<std::uint16_t>(table.slots.size() - 1);
    } catch (const std::bad_alloc&) {
        return NO_NAME;
    }
}

void free_name(NameTable& table, std::uint16_t index) {
    if (index >= table.slots.size() || !table.slots[index]) return;
    table.slots[index].reset();
    table.freed.push(index);
}

void free_all_names(NameTable& table) { table = NameTable{}; }

std::string_view get_name(const NameTable& table, std::uint16_t index) {
    if (index >= table.slots.size() || !table.slots[index]) return "Unknown";
    return *table.slots[index];
}
