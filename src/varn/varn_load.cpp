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
    {"MAPD", read_mapd_records, Need::always, kMostMapd},
    {"CITY", read_city_records, Need::always, kMostCity},
};

constexpr VarnChunkHandler kScenarioChunks[] = {
    {"SDEF", read_sdef_records, Need::always, 310},
    {"MAPD", read_mapd_records, Need::always, kMostMapd},
    {"CITY", read_city_records, Need::always, kMostCity},
    {"SCND", read_scnd_records, Need::always, 376},
    {"UNIT", read_unit_records, Need::with_unit_blocks, kMostUnit},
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

// The masks the stored bytes of the packed chunk handler reads agree with (masks_agreeing): the
// bytes from its first data byte to where the next chunk of the table begins or the file ends.
ScrambleMasks chunk_masks(SourceFiles& files, const std::string& path, std::uint32_t magic,
                          const VarnChunkHandler& handler) {
    VarnLoadFailure failure;
    const std::unique_ptr<ChunkFile> file =
        open_chunk_file(files, path, magic, kVersion, kVersion, failure);
    if (!file)
        return {};
    const std::optional<ChunkPlace> place = chunk_place(*file, four_cc(handler.id), 0);
    const std::uint64_t data = place ? std::uint64_t{place->offset} + kChunkHeaderSize : 0;
    if (!place || !file->seek(data))
        return {};
    std::uint64_t size = file->bytes_left();
    if (place->next)
        size = *place->next > data ? std::min<std::uint64_t>(size, *place->next - data) : 0;
    // A reader that asks for n bytes takes at most 2n stored bytes (packets of one byte), and
    // the last packet it begins up to 129 more.
    return masks_agreeing(*file, size, 2 * handler.most_bytes + 1 + kPacketMax);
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
    const std::uint32_t magic = four_cc(kind == VarnFileKind::map ? "TMAP" : "TSCN");
    VarnLoadFailure failure;
    try {
        state.stream.file =
            open_chunk_file(*state.source_files, path, magic, kVersion, kVersion, failure);
        if (!state.stream.file)
            return failure;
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

    // The load failed in its first packed chunk: the masks are judged by that chunk's check
    // value alone.
    const std::uint32_t magic = four_cc(kind == VarnFileKind::map ? "TMAP" : "TSCN");
    ScrambleMasks fitting;
    try {
        for (const VarnChunkHandler& handler : varn_chunks(kind)) {
            if (four_cc(handler.id) == load.failure.chunk) {
                fitting = chunk_masks(*state.source_files, path, magic, handler);
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        // Without room for the search the first load's failure stands.
        held.pass_on(sink);
        return load;
    }
    if (fitting.count() == 1 && !fitting.test(first_mask)) {
        std::uint8_t mask = 0;
        while (!fitting.test(mask))
            ++mask;
        varn_release(state);
        state.stream = ChunkStream(mask);
        load.failure = read_varn_file(state, path, kind);
        load.found_mask = mask;
        return load;
    }
    // The file fails as it did with the first mask, with its messages.
    held.pass_on(sink);
    if (fitting.none()) {
        load.failure.what = VarnFailure::no_scramble_mask;
    } else if (fitting.count() > 1) {
        load.failure.what = VarnFailure::several_scramble_masks;
        load.failure.masks = fitting;
    }
    return load;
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
