// The memory a KOLT conversion takes follows the document, not the file: a map keeps no unit but
// its cities, the report's counts stay small, and the read window keeps its size whatever the
// file's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "alloc_probe.h"
#include "kolt/kolt_reader.h"
#include "kolt/kolt_report.h"
#include "kolt_read.h"
#include "platform/source_file.h"
#include "support/files.h"
#include "support/kolt_builder.h"
#include "writer/documents.h"

using test_support::KoltMapFields;
using test_support::KoltScenarioFields;
using test_support::KoltText;
using test_support::KoltUnitFields;

namespace {

struct Outcome {
    bool ok = false;
    YORLData model;
    ReportText report;
};

void read_bytes(Outcome& o, const std::string& bytes, bool scenario, KoltUnits keep) {
    KoltCursor in(bytes);
    o.ok = !read_kolt_file(in, scenario, o.model, o.report, keep).failed();
}

std::string map_document(const YORLData& model) {
    StringSink sink;
    TextOut out(sink);
    write_map_document(out, model);
    out.flush();
    return sink.bytes;
}

// A map of 4 x 4 squares with count units of the types in turn, every tenth a city.
KoltMapFields many_units(int count) {
    KoltMapFields m;
    m.set_size(4, 4);
    const std::int32_t types[] = {test_support::kolt_code("AR"), test_support::kolt_code("IN"),
                                  test_support::kolt_code("TR"), test_support::kolt_code("FG"),
                                  test_support::kolt_code("SP")};
    for (int i = 0; i < count; ++i) {
        KoltUnitFields u;
        u.id = i;
        u.loc = {static_cast<std::uint16_t>(i % 4), static_cast<std::uint16_t>(i / 4 % 4)};
        u.owner = i % 3 - 1;
        u.aboard = i % 7 == 0 ? 1 : -1;
        u.capital = i % 11 == 0 ? 1 : 0;
        u.important = i % 13 == 0 ? 1 : 0;
        u.type = i % 10 == 0 ? test_support::kolt_code("CI") : types[i % 5];
        u.name = "Name " + std::to_string(i);
        m.units.push_back(u);
    }
    return m;
}

}  // namespace

TEST(kolt_memory, a_map_counts_its_units_without_keeping_them) {
    const std::string bytes = test_support::kolt_map_bytes(many_units(100'000));
    Outcome all, cities;
    read_bytes(all, bytes, false, KoltUnits::all);
    alloc_probe::reset();
    read_bytes(cities, bytes, false, KoltUnits::cities);
    ASSERT_TRUE(all.ok);
    ASSERT_TRUE(cities.ok);
    // The same report and map document, from the cities alone.
    EXPECT_EQ(cities.report.str(), all.report.str());
    EXPECT_EQ(map_document(cities.model), map_document(all.model));
    EXPECT_EQ(cities.model.cities.size(), 10'000u);
    EXPECT_TRUE(cities.model.free_units.empty());
    EXPECT_TRUE(cities.model.held_units.empty());
    EXPECT_EQ(all.model.free_units.size() + all.model.held_units.size(), 50'000u);  // less FG, SP
    // The cities' table is the largest thing made: 90,000 other units take nothing.
    EXPECT_LE(alloc_probe::largest(), cities.model.cities.capacity() * sizeof(CityRecord));
}

TEST(kolt_memory, the_report_lists_every_type_it_has_room_for_however_many_there_are) {
    // More types than report lines fit, each in a unit of its own, from the highest type value
    // down (so that every new type is the lowest yet), and the lowest types again at the end.
    constexpr int kTypes = 8000;
    KoltMapFields m;
    m.set_size(1, 1);
    KoltTypeCounts full;
    for (int i = kTypes; i > 0; --i) {
        KoltUnitFields u;
        u.id = i;
        u.type = i;
        m.units.push_back(u);
        ++full[i];
    }
    for (int i = 1; i <= 3; ++i) {
        KoltUnitFields u;
        u.id = kTypes + i;
        u.type = i;
        m.units.push_back(u);
        ++full[i];
    }
    KoltMapFields before_units = m;
    before_units.units.clear();
    Outcome prefix, r;
    read_bytes(prefix, test_support::kolt_map_bytes(before_units), false, KoltUnits::cities);
    read_bytes(r, test_support::kolt_map_bytes(m), false, KoltUnits::cities);
    ASSERT_TRUE(prefix.ok);
    ASSERT_TRUE(r.ok);
    ReportText expected;
    expected.assign(prefix.report.str());
    report_units(expected, static_cast<std::int32_t>(m.units.size()), 0, 0, full);
    EXPECT_EQ(expected.size(), ReportText::kMaxLength);  // the report is full
    EXPECT_EQ(r.report.str(), expected.str());
}

namespace {

// Reads path as a conversion does: from the file, through the conversion's read window.
bool read_file_through_window(const std::string& path, bool scenario, Outcome& o) {
    std::error_code error;
    const std::unique_ptr<SourceFile> source = open_source_file(path, error);
    if (!source)
        return false;
    KoltCursor in(*source, kKoltReadWindow);
    o.ok = !read_kolt_file(in, scenario, o.model, o.report, KoltUnits::all).failed();
    return o.ok;
}

}  // namespace

TEST(kolt_memory, the_read_window_keeps_its_size_whatever_the_layout) {
    // Each file has one part far larger than the window. The largest block made is the window or
    // the model's grid, never the size of that part.
    const std::string huge(3 * kKoltReadWindow, 'x');
    const auto map_with = [](auto change) {
        KoltScenarioFields s;
        s.map.set_size(2, 2);
        change(s);
        return s;
    };
    const struct {
        const char* what;
        KoltScenarioFields file;
        std::size_t grid;
    } cases[] = {
        {"a one-column map higher than the window",
         map_with([](KoltScenarioFields& s) { s.map.set_size(1, 3 * kKoltReadWindow / 4); }),
         3 * kKoltReadWindow / 4},
        {"a map as high as a column of half the window",
         map_with([](KoltScenarioFields& s) { s.map.set_size(3, kKoltReadWindow / 4); }),
         3 * kKoltReadWindow / 4},
        {"a long terrain database name",
         map_with([&](KoltScenarioFields& s) { s.map.terrain_database = KoltText(huge); }), 4},
        {"a long unit name", map_with([&](KoltScenarioFields& s) {
             KoltUnitFields u;
             u.id = 1;
             u.name = KoltText(huge);
             s.map.units.push_back(u);
         }),
         4},
        {"a long location string", map_with([&](KoltScenarioFields& s) {
             s.map.loc_strings.push_back({{0, 0}, huge});
         }),
         4},
        {"a long description", map_with([&](KoltScenarioFields& s) { s.description = huge; }), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir dir;
        const std::string path = dir.file("big.kos");
        test_support::write_file(path, test_support::kolt_scenario_bytes(c.file));
        Outcome windowed, whole;
        alloc_probe::reset();
        ASSERT_TRUE(read_file_through_window(path, true, windowed));
        EXPECT_LE(alloc_probe::largest(), std::max(kKoltReadWindow, c.grid));
        // The same model and report as reading the bytes from memory.
        read_bytes(whole, test_support::read_file(path), true, KoltUnits::all);
        ASSERT_TRUE(whole.ok);
        EXPECT_EQ(windowed.report.str(), whole.report.str());
        EXPECT_EQ(map_document(windowed.model), map_document(whole.model));
        EXPECT_EQ(windowed.model.description, whole.model.description);
    }
}
