// Loading VARN map and scenario files, the scenario load error, and the release of the state.
#include "varn/varn_load.h"

#include <string_view>

#include "varn/chunk_file.h"
#include "varn/map_section.h"
#include "varn/scenario_section.h"

namespace {

constexpr std::uint8_t kVersion = 1;

std::string_view load_error_reason(std::int16_t result) {
    switch (result) {
        case CHUNK_ERR_NEW:
            return "File is from newer version of Tolvara. An update may be available.";
        case CHUNK_ERR_OLD:
            return "File is from an unsupported/out-dated version of Tolvara.";
        case CHUNK_ERR_NOFILE:
            return "Unable to find file.";
        case CHUNK_ERR_MEMORY:
            return "Game is short on memory.";
        default:
            return "File data is bad.";
    }
}

}  // namespace

std::int16_t load_varn_map(VarnState& state, const std::string& path) {
    std::int16_t error = 0;
    state.stream.file =
        open_chunk_file(*state.source_files, path, four_cc("TMAP"), kVersion, kVersion, error);
    if (!state.stream.file)
        return 1;
    return load_map_section(state, VarnFileKind::map);
}

std::int16_t load_varn_scenario(VarnState& state, const std::string& path) {
    std::int16_t result = 0;
    state.stream.file =
        open_chunk_file(*state.source_files, path, four_cc("TSCN"), kVersion, kVersion, result);
    if (state.stream.file) {
        result = load_sdef_section(state);
        if (result == 0)
            result = load_map_section(state, VarnFileKind::scenario);
        if (result == 0)
            result = load_scenario_section(state);
        state.stream.file.reset();
    }
    if (result == 0)
        return 0;

    std::string text = "Error loading Scn file\n";
    text += path;
    text += "\n";
    text += load_error_reason(result);
    state.sink->load_error("File Error!", text);
    return 1;
}

void varn_release(VarnState& state) {
    state.map_i = {};
    state.map_c.reset();
    state.map_spare = {};
    free_all_names(state.name_table);
    state.city_d = {};
    state.unit_d = {};
    state.sdef.reset();
    state.city_count = 0;
    state.unit_blocks = 0;
    state.unit_slots = 0;
    state.stream = ChunkStream(state.stream.scramble_mask);
    state.mapa = VarnMapHeader{};
    state.unit_cnt = {};
}
