// Reading a whole KOLT map or scenario file into the conversion model, with the
// summary lines of the report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kolt/kolt_cursor.h"
#include "kolt/kolt_failure.h"
#include "model/report_text.h"
#include "model/yorl_data.h"

/// Which unit records go into the model. Every record is counted for the report either way.
enum class KoltUnits : std::uint8_t {
    all,     // for a scenario document, which lists them
    cities,  // for a map document, which lists the cities and no other unit
};

/// Reads a KOLT file front to back from the cursor into a model just created, appending the
/// summary lines to the report. Stops at the first read that fails (or at a hostile file that
/// the product refuses) and returns why and where; the model and the appended lines are then to
/// be thrown away. The memory it takes is the model's (the grid and what keep asks for) and a
/// cursor's window of a fixed size, whatever the file holds.
[[nodiscard]] KoltFailure read_kolt_file(KoltCursor& in, bool is_scenario, YORLData& model,
                                         ReportText& report, KoltUnits keep = KoltUnits::all);
