// Reading a whole KOLT map or scenario file into the conversion model, with the
// summary lines of the report.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "kolt/kolt_cursor.h"
#include "model/report_text.h"
#include "model/yorl_data.h"

/// The parts of a KOLT file in the order they are read.
enum class KoltPart : std::uint8_t { players, header, terrain, square_lists, units };

/// The part's name in a failure's reason: "the header", "a square list", ...
std::string_view kolt_part_name(KoltPart part);

/// Which unit records go into the model. Every record is counted for the report either way.
enum class KoltUnits : std::uint8_t {
    all,     // for a scenario document, which lists them
    cities,  // for a map document, which lists the cities and no other unit
};

/// Reads a KOLT file front to back from the cursor into a model just created, appending the
/// summary lines to the report. False at the first read that fails (or for a hostile file that
/// the product refuses); the model and the appended lines are then to be thrown away, and
/// failed_in (when given) receives the part that failed. The memory it takes is the model's (the
/// grid and what keep asks for) and a cursor's window of a fixed size, whatever the file holds.
bool read_kolt_file(KoltCursor& in, bool is_scenario, YORLData& model, ReportText& report,
                    KoltPart* failed_in = nullptr, KoltUnits keep = KoltUnits::all);
