// Reading a whole KOLT map or scenario file into the conversion model, with the
// summary lines of the report.
#pragma once

#include <cstdint>
#include <span>

#include "kolt/kolt_cursor.h"
#include "model/report_text.h"
#include "model/yorl_data.h"

/// Which layout a file is read with: nothing in a KOLT file tells the two kinds apart, the
/// command decides.
enum class KoltFileKind { map, scenario };

/// Reads a KOLT file front to back from the cursor into a model just created, appending the
/// summary lines to the report. False at the first read that fails (or for a hostile file that
/// the product refuses); the model and the appended lines are then to be thrown away.
bool read_kolt_file(KoltCursor& in, bool is_scenario, YORLData& model, ReportText& report);

/// read_kolt_file over bytes in memory (the fuzzers and tests feed bytes directly).
bool read_kolt_bytes(std::span<const std::uint8_t> bytes, KoltFileKind kind, YORLData& model,
                     ReportText& report);
