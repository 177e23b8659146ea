// Reading a whole KOLT map or scenario file into the conversion model, with the
// summary lines of the report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kolt/kolt_cursor.h"
#include "model/report_text.h"
#include "model/yorl_data.h"

/// The parts of a KOLT file in the order they are read.
enum class KoltPart : std::uint8_t { players, header, terrain, square_lists, units };

/// The part's name in a failure's reason: "the header", "a square list", ...
std::string_view kolt_part_name(KoltPart part);

/// Why a KOLT read failed: the part being read when it stopped, and the offset of the byte it
/// stopped at (the bytes it had taken). A read that succeeded has failed false.
struct KoltFailure {
    bool failed = false;
    KoltPart part = KoltPart::players;
    std::uint64_t offset = 0;
};

/// The failure in a few words: "not a KOLT file: the stream ends inside the header at byte 7".
std::string kolt_failure_reason(const KoltFailure& failure);

/// Which unit records go into the model. Every record is counted for the report either way.
enum class KoltUnits : std::uint8_t {
    all,     // for a scenario document, which lists them
    cities,  // for a map document, which lists the cities and no other unit
};

/// Reads a KOLT file front to back from the cursor into a model just created, appending the
/// summary lines to the report. Stops at the first read that fails (or at a hostile file that
/// the product refuses) and returns where; the model and the appended lines are then to be
/// thrown away. The memory it takes is the model's (the grid and what keep asks for) and a
/// cursor's window of a fixed size, whatever the file holds.
KoltFailure read_kolt_file(KoltCursor& in, bool is_scenario, YORLData& model, ReportText& report,
                           KoltUnits keep = KoltUnits::all);
