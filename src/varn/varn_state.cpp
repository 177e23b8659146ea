// Description lines, messages, and the cities and unit slots in use of the loaded VARN state.
#include "varn/varn_state.h"

#include <algorithm>

#include "model/zero_text.h"

std::string_view VarnScenarioDef::desc_line(std::size_t line) const {
    if (line >= desc_lines.size())
        return {};
    return text_to_zero({desc_lines[line].data(), desc_lines[line].size()});
}

void varn_warning(VarnState& state, std::string_view check, int line) {
    ++state.warnings;
    state.sink->warning(check, "VARNMapStuff", line);
}

std::size_t cities_in_use(const VarnState& state) {
    return std::min<std::size_t>(
        static_cast<std::size_t>(std::max<std::int16_t>(state.city_count, 0)), state.city_d.size());
}

const VarnUnit* unit_in_slot(const VarnState& state, std::int32_t slot) {
    // Slots past the loaded blocks hold no unit: they are empty and never read.
    if (slot < 0)
        return nullptr;
    const auto index = static_cast<std::size_t>(slot);
    if (index / kUnitsPerBlock >= state.unit_d.size())
        return nullptr;
    return &state.unit_d[index / kUnitsPerBlock][index % kUnitsPerBlock];
}
