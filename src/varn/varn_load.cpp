// Loading VARN map and scenario files through their chunk tables, the scenario load error, and
// the release of the state.
#include "varn/varn_load.h"

#include <new>
#include <vector>

#include "varn/chunk_file.h"
#include "varn/packed_stream.h"
#include "varn/scenario_section.h"

namespace {

constexpr std::uint8_t kVersion = 1;

using Need = VarnChunkHandler::Need;

constexpr VarnChunkHandler kMapChunks[] = {
    {"MAPD", read_mapd_records, Need::always},
    {"CITY", read_city_records, Need::always},
};

constexpr VarnChunkHandler kScenarioChunks[] = {
    {"SDEF", read_sdef_records, Need::always},
    {"MAPD", read_mapd_records, Need::always},
    {"CITY", read_city_records, Need::always},
    {"SCND", read_scnd_records, Need::always, true},
    {"UNIT", read_unit_records, Need::with_unit_blocks},
};

bool needed(const VarnChunkHandler& chunk, const VarnState& state) {
    return chunk.need == Need::always || state.unit_blocks > 0;
}

// Drops every message: the trial loads of the mask search.
class SilentSink : public MessageSink {
  public:
    void warning(std::string_view, std::string_view, int) override {}
    void load_error(std::string_view, std::string_view) override {}
};

// Keeps the warnings of a load until it is known whether the load is kept. The reader's check
// texts and source name are literals, so views of them stay valid.
class HeldWarnings : public MessageSink {
  public:
    void warning(std::string_view check, std::string_view file, int line) override {
        held_.push_back({check, file, line});
    }
    void load_error(std::string_view, std::string_view) override {}
    void pass_on(MessageSink& sink) const {
        for (const Held& w : held_)
            sink.warning(w.check, w.file, w.line);
    }

  private:
    struct Held {
        std::string_view check;
        std::string_view file;
        int line;
    };
    std::vector<Held> held_;
};

// Whether the failure may come from reading the file's packed chunks with the wrong mask: it
// happened inside a packed chunk, and not for want of memory.
bool could_be_the_mask(const VarnLoadFailure& failure) {
    return failure.packed && failure.what != VarnFailure::out_of_memory;
}

}  // namespace

std::span<const VarnChunkHandler> varn_chunks(VarnFileKind kind) {
    if (kind == VarnFileKind::map)
        return kMapChunks;
    return kScenarioChunks;
}

VarnLoadFailure read_varn_chunks(VarnState& state, std::span<const VarnChunkHandler> chunks,
                                 VarnFileKind kind, VarnReading reading) {
    for (const VarnChunkHandler& chunk : chunks) {
        if (!needed(chunk, state))
            continue;
        ChunkHeader header{four_cc(chunk.id), 0, 0};
        state.stream.chunk_id = header.id;
        VarnLoadFailure failure;
        if (begin_chunk(state.stream, header) != 0) {
            failure = varn_failure(VarnFailure::missing_chunk);
        } else if (reading == VarnReading::packed_chunks && header.mode != kPackedMode &&
                   !chunk.later_chunks_depend) {
            // A plain chunk reads the same with every mask.
            continue;
        } else {
            failure = chunk.read_records(state, kind);
            if (!failure.failed() && end_chunk(state.stream) != 0)
                failure = varn_failure(VarnFailure::check_value);
            failure.packed = header.mode == kPackedMode;
        }
        if (failure.failed()) {
            failure.chunk = four_cc(chunk.id);
            return failure;
        }
    }
    return {};
}

VarnLoadFailure read_varn_file(VarnState& state, const std::string& path, VarnFileKind kind,
                               VarnReading reading) {
    const std::uint32_t magic = four_cc(kind == VarnFileKind::map ? "TMAP" : "TSCN");
    VarnLoadFailure failure;
    try {
        state.stream.file =
            open_chunk_file(*state.source_files, path, magic, kVersion, kVersion, failure);
        if (!state.stream.file)
            return failure;
        failure = read_varn_chunks(state, varn_chunks(kind), kind, reading);
        if (!failure.failed() && kind == VarnFileKind::scenario &&
            reading == VarnReading::whole_file)
            check_scenario(state);
    } catch (const std::bad_alloc&) {
        // The one place a load's want of memory is caught: what was loaded so far stays for
        // varn_release. Within a chunk it is the chunk's memory error, before the first the
        // container's.
        failure = varn_failure(VarnFailure::out_of_memory);
        failure.chunk = state.stream.file ? state.stream.chunk_id : 0;
        failure.packed = state.stream.mode == StreamMode::packed;
    }
    if (kind == VarnFileKind::scenario)
        state.stream.file.reset();
    return failure;
}

VarnMaskedLoad read_varn_file_finding_mask(VarnState& state, const std::string& path,
                                           VarnFileKind kind) {
    MessageSink& sink = *state.sink;
    const std::uint8_t first_mask = state.stream.scramble_mask;
    HeldWarnings held;
    state.sink = &held;
    VarnMaskedLoad load;
    load.failure = read_varn_file(state, path, kind);
    state.sink = &sink;
    if (!could_be_the_mask(load.failure)) {
        held.pass_on(sink);
        return load;
    }

    // Every other mask, each in a load of its own; a mask that fails is dropped at its first
    // failing chunk. The search stops at a second mask that fits: the file is then ambiguous.
    SilentSink silent;
    std::optional<std::uint8_t> fits;
    unsigned fitting = 0;
    for (unsigned mask = 0; mask < kScrambleMasks && fitting < 2; ++mask) {
        if (mask == first_mask)
            continue;
        VarnState trial(silent, static_cast<std::uint8_t>(mask), *state.source_files);
        if (!read_varn_file(trial, path, kind, VarnReading::packed_chunks).failed()) {
            fits = static_cast<std::uint8_t>(mask);
            ++fitting;
        }
    }
    if (fitting != 1) {
        // The file fails as it did with the first mask, with its messages.
        held.pass_on(sink);
        load.failure.what = VarnFailure::no_scramble_mask;
        return load;
    }
    varn_release(state);
    state.stream = ChunkStream(*fits);
    load.failure = read_varn_file(state, path, kind);
    if (!load.failure.failed())
        load.found_mask = fits;
    return load;
}

std::int16_t load_varn_map(VarnState& state, const std::string& path) {
    const VarnLoadFailure failure = read_varn_file(state, path, VarnFileKind::map);
    if (!failure.failed())
        return 0;
    // A file the container refuses is 1; a failed chunk gives its section's code.
    return failure.chunk == 0 ? 1 : status_code(failure);
}

std::int16_t load_varn_scenario(VarnState& state, const std::string& path) {
    const VarnLoadFailure failure = read_varn_file(state, path, VarnFileKind::scenario);
    if (!failure.failed())
        return 0;
    state.sink->load_error("File Error!", scenario_load_error_text(path, failure));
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
