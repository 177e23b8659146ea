// Messages, slot lookup and the square-to-city table of the loaded VARN state.
#include "varn/varn_state.h"

std::string_view VarnScenarioDef::desc_line(std::size_t line) const {
    if (line >= desc_lines.size()) return {};
    const auto& field = desc_lines[line];
    std::size_t length = 0;
    while (length < field.size() && field[length] != '\0') ++length;
    return {field.data(), length};
}

void varn_warning(VarnState& state, std::string_view check, int line) {
    state.sink->warning(check, "VARNMapStuff", line);
}

const VarnUnit* unit_in_slot(const VarnState& state, std::int32_t slot) {
    // Slots past the loaded blocks hold no unit: they are empty and never read.
    if (slot < 0) return nullptr;
    const auto index = static_cast<std::size_t>(slot);
    if (index / kUnitsPerBlock >= state.unit_d.size()) return nullptr;
    return &state.unit_d[index / kUnitsPerBlock][index % kUnitsPerBlock];
}

void CitySquares::reset(std::uint16_t highest) {
    ids_.assign(std::size_t{highest} + 1, -1);
    count_ = 0;
}

void CitySquares::set(std::uint16_t loc, std::int32_t id) {
    if (loc >= ids_.size()) ids_.resize(std::size_t{loc} + 1, -1);
    if (ids_[loc] == -1) ++count_;
    ids_[loc] = id;
}

void CitySquares::clear() {
    ids_ = {};
    count_ = 0;
}
