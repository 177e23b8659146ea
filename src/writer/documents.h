// The YORL map document and the YORL scenario document, byte for byte.
#pragma once

#include <string>
#include <string_view>

#include "model/yorl_data.h"
#include "writer/text_out.h"

/// Writes the map document of the model. Neither flushes nor closes the output.
void write_map_document(TextOut& out, const YORLData& model);

/// Writes the scenario document, with the map document in its middle. Neither flushes nor
/// closes the output.
void write_scenario_document(TextOut& out, const YORLData& model);

/// Latin-1 to UTF-8, up to the first zero byte, into out (which is replaced).
void latin1_to_utf8(std::string_view text, std::string& out);
