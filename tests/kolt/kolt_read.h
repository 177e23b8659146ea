// Reading KOLT bytes into a fresh model and report, and the unit records most tests use.
#pragma once

#include <span>
#include <string>

#include "kolt/kolt_reader.h"
#include "support/kolt_builder.h"

/// Which layout bytes are read with: nothing in a KOLT file tells the two kinds apart.
enum class KoltFileKind { map, scenario };

/// read_kolt_file over bytes in memory.
inline bool read_kolt_bytes(std::span<const std::uint8_t> bytes, KoltFileKind kind, YORLData& model,
                            ReportText& report) {
    KoltCursor in(bytes);
    return !read_kolt_file(in, kind == KoltFileKind::scenario, model, report).failed();
}

namespace kolt_read {

struct Read {
    bool ok = false;
    YORLData model;
    ReportText report;
};

inline void read_into(Read& r, const std::string& bytes, KoltFileKind kind) {
    r.ok = read_kolt_bytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                           kind, r.model, r.report);
}

inline test_support::KoltUnitFields unit(std::int32_t id, const char (&type)[3],
                                         std::uint16_t x = 0, std::uint16_t y = 0) {
    test_support::KoltUnitFields u;
    u.id = id;
    u.type = test_support::kolt_code(type);
    u.loc = {x, y};
    u.name = "Unit";
    return u;
}

inline test_support::KoltUnitFields city(std::int32_t id, std::uint16_t x, std::uint16_t y,
                                         std::int32_t owner = -1) {
    test_support::KoltUnitFields c = unit(id, "CI", x, y);
    c.owner = owner;
    c.name = "Town";
    return c;
}

}  // namespace kolt_read
