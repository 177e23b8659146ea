// The conversion model's operations: grid, terrain letters, objects and square details.
#include "model/yorl_data.h"

#include "model/zero_text.h"

namespace {

// A text up to its first zero byte, cut to at most max bytes: the model's fixed-size fields.
std::string_view bounded_text(std::string_view text, std::size_t max) {
    return text_to_zero(text.substr(0, max));
}

// Statuses 0 and 4 have letters of their own; any other value, 2 and negative ones included, gives
// "L".
std::string_view status_letter_for(std::int32_t status) {
    if (status == 0)
        return "O";
    if (status == 4)
        return "U";
    return "L";
}

}  // namespace

// Width and height are stored even when one is zero or negative, but the grid then stays empty, so
// the other methods test grid.empty() before they index it.
void YORLData::init_grid(std::int32_t w, std::int32_t h, std::uint8_t we, std::uint8_t ns) {
    width = w;
    height = h;
    wrap_we = we;
    wrap_ns = ns;
    grid.clear();
    if (w <= 0 || h <= 0)
        return;
    // Both factors are widened before the product: 50000 by 50000 squares would overflow 32-bit
    // arithmetic.
    grid.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), '?');
}

// The view points into grid, so it holds only until the grid is rebuilt. With a width of 10, row 2
// is the ten bytes from offset 20.
std::string_view YORLData::row_text(std::int32_t row) const {
    if (grid.empty() || row < 0 || row >= height)
        return {};
    const auto w = static_cast<std::size_t>(width);
    return {grid.data() + static_cast<std::size_t>(row) * w, w};
}

void YORLData::set_description(std::string_view text) {
    description.clear();
    for (char c : text_to_zero(text)) {
        if (description.size() == kDescriptionMax)
            break;
        // A dropped carriage return doesn't count towards kDescriptionMax, which bounds the stored
        // text.
        if (c != '\r')
            description.push_back(c);
    }
}

void YORLData::add_object(const ObjectDesc& desc) {
    const auto id = static_cast<std::uint32_t>(desc.id);
    // This runs before any type is skipped, so the ids of ID_FG and ID_SP objects also push
    // next_id up.
    if (id >= next_id)
        next_id = id + 1u;

    if (desc.type == ID_FG || desc.type == ID_SP)
        return;

    // Records are made in place, so that each name is copied once, into its record.
    if (desc.type == ID_CI) {
        CityRecord& city = cities.emplace_back();
        city.x = desc.loc.x;
        city.y = desc.loc.y;
        city.gid = one_based(desc.id);
        city.name.assign(bounded_text(desc.name, kCityNameMax));
        city.e_value = desc.e_value;
        city.unit_text = code_text(desc.city_unit_code);
        ++city_count;
        if (desc.important) {
            ++important_count;
            city.important = 1;
        }
        if (desc.capital)
            city.capital = 1;
        if (desc.owner >= 0)
            city.owner = desc.owner;
        // A city outside the grid is still listed, but marks no square.
        if (desc.loc.x < width && desc.loc.y < height && !grid.empty()) {
            grid[std::size_t{desc.loc.y} * static_cast<std::size_t>(width) + desc.loc.x] = 'C';
        }
        return;
    }

    const std::int32_t holder_gid = one_based(desc.holder);
    // A holder number of 0 files the unit under free_units, any other under held_units.
    UnitRecord& unit = (holder_gid == 0 ? free_units : held_units).emplace_back();
    unit.gid = one_based(desc.id);
    unit.owner = desc.owner;
    unit.holder_gid = holder_gid;
    unit.type_text = code_text(desc.type);
    unit.x = desc.loc.x;
    unit.y = desc.loc.y;
    unit.status_letter = status_letter_for(desc.status);
    unit.name.assign(bounded_text(desc.name, kUnitNameMax));
    // Set for status 2 alone, although statuses such as 1 and 3 share its letter "L".
    unit.l_value = desc.status == 2 ? 1 : 0;
}

// Finds or creates the square's one detail. The reference is good only until the next new square,
// whose push_back may move the list.
SquareDetail& YORLData::detail_at(Loc loc) {
    std::uint32_t at = detail_index_.find(loc.packed());
    if (at == SquareIndex::kNone) {
        // The position is taken before the append, so it is the index the new detail will have.
        at = static_cast<std::uint32_t>(square_details_.size());
        detail_index_.insert(loc.packed(), at);
        square_details_.push_back(SquareDetail{loc.x, loc.y, 0, 0, 0, 0});
    }
    return square_details_[at];
}

void YORLData::set_resource(std::int32_t value, Loc loc) {
    // A repeated square keeps its last value, and a value of 0 still creates a detail.
    detail_at(loc).resource = value;
}
void YORLData::set_road(Loc loc) {
    detail_at(loc).road = 1;
}
void YORLData::set_mine(Loc loc) {
    detail_at(loc).mine = 1;
}
void YORLData::set_wasteland(Loc loc) {
    detail_at(loc).wasteland = 1;
}
