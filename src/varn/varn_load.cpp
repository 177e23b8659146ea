// Loading VARN map and scenario files through their chunk tables, finding the scramble mask, and
// the release of the state.
#include "varn/varn_load.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "varn/chunk_file.h"
#include "varn/packed_stream.h"
#include "varn/scenario_section.h"

namespace {

constexpr std::uint8_t kVersion = 1;

using Need = VarnChunkHandler::Need;

// The most bytes each reader asks for: a map header and two layers of 65,535 cells; a city
// count and 32,767 city records and names; 255 blocks of 128 unit records and a name for each.
constexpr std::uint64_t kMostName = 1 + 255;
constexpr std::uint64_t kMostMapd = 12 + 2 * 65535;
constexpr std::uint64_t kMostCity = 2 + 32767 * (16 + kMostName);
constexpr std::uint64_t kMostUnit = 255 * 128 * (14 + kMostName);

constexpr VarnChunkHandler kMapChunks[] = {
    {"MAPD", read_mapd_records, walk_mapd_records, Need::always, kMostMapd},
    {"CITY", read_city_records, walk_city_records, Need::always, kMostCity},
};

constexpr VarnChunkHandler kScenarioChunks[] = {
    {"SDEF", read_sdef_records, walk_sdef_records, Need::always, 310},
    {"MAPD", read_mapd_records, walk_mapd_records, Need::always, kMostMapd},
    {"CITY", read_city_records, walk_city_records, Need::always, kMostCity},
    {"SCND", read_scnd_records, walk_scnd_records, Need::always, 376},
    {"UNIT", read_unit_records, walk_unit_records, Need::with_unit_blocks, kMostUnit},
};

bool needed(const VarnChunkHandler& chunk, const VarnState& state) {
    return chunk.need == Need::always || state.unit_blocks > 0;
}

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
// happened inside a packed chunk before any packed chunk's check value agreed, and not for want
// of memory. A wrong mask makes a 16-bit check value agree about once in 65,536 chunks, so a
// failure after one agreed is damage, not another mask.
bool could_be_the_mask(const VarnState& state, const VarnLoadFailure& failure) {
    return failure.packed && failure.what != VarnFailure::out_of_memory &&
           !state.packed_chunk_agreed;
}

// Drops the messages of a load that is not kept: a trial of a mask besides the one kept.
class NoMessages : public MessageSink {
  public:
    void warning(std::string_view, std::string_view, int) override {}
    void load_error(std::string_view, std::string_view) override {}
};

std::uint32_t file_magic(VarnFileKind kind) {
    return four_cc(kind == VarnFileKind::map ? "TMAP" : "TSCN");
}

}  // namespace

std::span<const VarnChunkHandler> varn_chunks(VarnFileKind kind) {
    if (kind == VarnFileKind::map)
        return kMapChunks;
    return kScenarioChunks;
}

VarnLoadFailure read_varn_chunks(VarnState& state, std::span<const VarnChunkHandler> chunks,
                                 VarnFileKind kind) {
    for (const VarnChunkHandler& chunk : chunks) {
        if (!needed(chunk, state))
            continue;
        ChunkHeader header{four_cc(chunk.id), 0, 0};
        state.stream.chunk_id = header.id;
        VarnLoadFailure failure = begin_chunk(state.stream, header);
        if (!failure.failed()) {
            failure = chunk.read_records(state, kind);
            if (failure.what == VarnFailure::short_chunk && !failure.offset)
                failure.offset = state.stream.file->position();
            if (!failure.failed()) {
                failure = end_chunk(state.stream);
                if (!failure.failed() && header.mode == kPackedMode)
                    state.packed_chunk_agreed = true;
            }
            failure.packed = header.mode == kPackedMode;
        }
        if (failure.failed()) {
            failure.chunk = four_cc(chunk.id);
            return failure;
        }
    }
    return {};
}

VarnLoadFailure read_varn_file(VarnState& state, const std::string& path, VarnFileKind kind) {
    VarnLoadFailure failure;
    try {
        ChunkFileOpen opened =
            open_chunk_file(*state.source_files, path, file_magic(kind), kVersion, kVersion);
        if (opened.failure.failed())
            return opened.failure;
        state.stream.file = std::move(opened.file);
        failure = read_varn_chunks(state, varn_chunks(kind), kind);
        if (!failure.failed() && kind == VarnFileKind::scenario)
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

ScrambleMasks masks_reading_chunk(const VarnState& state, const std::string& path,
                                  VarnFileKind kind, std::uint32_t id) {
    const VarnChunkHandler* handler = nullptr;
    for (const VarnChunkHandler& chunk : varn_chunks(kind)) {
        if (four_cc(chunk.id) == id)
            handler = &chunk;
    }
    if (handler == nullptr)
        return {};
    const std::unique_ptr<ChunkFile> file =
        open_chunk_file(*state.source_files, path, file_magic(kind), kVersion, kVersion).file;
    ChunkHeader header{id, 0, 0};
    if (!file || find_chunk(*file, header).failed())
        return {};
    // A reader that asks for n bytes takes at most 2n stored bytes (packets of one byte), the
    // last packet it begins up to 129 more, and the check value 2: what lies further cannot
    // change the verdict of any mask.
    const std::uint64_t most_stored = 2 * handler->most_bytes + 1 + kPacketMax;
    std::vector<std::uint8_t> stored(
        static_cast<std::size_t>(std::min(file->bytes_left(), most_stored)));
    stored.resize(file->read(stored));
    return masks_agreeing(stored,
                          [&](PacketWalk& walk) { return handler->walk_records(walk, state); });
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
    if (!could_be_the_mask(state, load.failure)) {
        held.pass_on(sink);
        return load;
    }
    // From here on the file fails as it did with the first mask, with its messages and warning
    // count, unless a load with another mask is kept.
    const std::size_t first_warnings = state.warnings;
    const auto fail_as_first = [&](VarnFailure what) {
        varn_release(state);
        state.stream = ChunkStream(first_mask);
        state.warnings = first_warnings;
        held.pass_on(sink);
        load.failure.what = what;
        return load;
    };

    // The load failed in its first packed chunk, after plain chunks that read the same under
    // every mask: the masks are judged by that chunk as its reader reads it.
    ScrambleMasks fitting;
    try {
        fitting = masks_reading_chunk(state, path, kind, load.failure.chunk);
    } catch (const std::bad_alloc&) {
        return fail_as_first(VarnFailure::out_of_memory);
    }
    if (first_mask < kScrambleMasks)
        fitting.reset(first_mask);
    if (fitting.none())
        return fail_as_first(VarnFailure::no_scramble_mask);

    std::vector<std::uint8_t> masks;
    for (unsigned mask = 0; mask < kScrambleMasks; ++mask) {
        if (fitting.test(mask))
            masks.push_back(static_cast<std::uint8_t>(mask));
    }
    if (masks.size() == 1) {
        varn_release(state);
        state.stream = ChunkStream(masks.front());
        load.failure = read_varn_file(state, path, kind);
        load.found_mask = masks.front();
        return load;
    }

    // Several masks read the first packed chunk; a wrong one almost never reads the rest. The
    // file is loaded with each, the first load that succeeds in state (kept if it is the only
    // one), the others in a state of their own whose messages go nowhere.
    ScrambleMasks loading;
    HeldWarnings kept;
    NoMessages none;
    std::unique_ptr<VarnState> other;
    for (const std::uint8_t mask : masks) {
        VarnLoadFailure failure;
        if (loading.none()) {
            varn_release(state);
            state.stream = ChunkStream(mask);
            HeldWarnings trial;
            state.sink = &trial;
            failure = read_varn_file(state, path, kind);
            state.sink = &sink;
            if (!failure.failed())
                kept = std::move(trial);
        } else {
            if (!other)
                other = std::make_unique<VarnState>(none, mask, *state.source_files);
            varn_release(*other);
            other->stream = ChunkStream(mask);
            failure = read_varn_file(*other, path, kind);
        }
        if (failure.what == VarnFailure::out_of_memory)
            return fail_as_first(VarnFailure::out_of_memory);
        if (!failure.failed())
            loading.set(mask);
    }
    if (loading.count() == 1) {
        kept.pass_on(sink);
        load.failure = {};
        load.found_mask = state.stream.scramble_mask;
        return load;
    }
    if (loading.none()) {
        load.failure.masks = fitting;
        return fail_as_first(VarnFailure::masks_all_fail);
    }
    load.failure.masks = loading;
    return fail_as_first(VarnFailure::several_scramble_masks);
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
    state.packed_chunk_agreed = false;
    state.warnings = 0;
    state.mapa = VarnMapHeader{};
    state.unit_cnt = {};
}
