// The VARN reader's entry points: load a map file, load a scenario file, release the state.
#pragma once

#include <cstdint>
#include <string>

#include "varn/varn_state.h"

/// Loads a VARN map file ("TMAP", version 1) into state, which must be empty. Returns 0, 1 when
/// the file cannot be opened or accepted, or the map section's LOAD_ERR code. Shows no message.
/// The container stays open until varn_release.
std::int16_t load_varn_map(VarnState& state, const std::string& path);

/// Loads a VARN scenario file ("TSCN", version 1) into state, which must be empty, and closes
/// the container. Returns 0, or 1 after the "File Error!" message that says why.
std::int16_t load_varn_scenario(VarnState& state, const std::string& path);

/// Frees the whole loaded state and closes the container; the sink, the file layer and the
/// mask stay. Safe twice and after any failure.
void varn_release(VarnState& state);
