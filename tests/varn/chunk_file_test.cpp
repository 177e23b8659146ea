// The VARN container: open errors and their order, and chunk lookup through the table.
#include "varn/chunk_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "memory_files.h"
#include "support/varn_builder.h"

using test_support::varn_plain_chunk;
using test_support::VarnContainer;
using test_support::VarnTableEntry;
using varn_test::MemoryFiles;

namespace {

// A container with two small plain chunks, "MAPD" then "CITY".
VarnContainer two_chunks() {
    VarnContainer c;
    c.magic = "TMAP";
    c.chunks = {varn_plain_chunk("MAPD", "map"), varn_plain_chunk("CITY", "cities")};
    return c;
}

struct Opened {
    MemoryFiles files;
    std::unique_ptr<ChunkFile> file;
    std::int16_t error = 99;

    explicit Opened(const std::string& bytes, const char* magic = "TMAP") {
        files.files["f"] = bytes;
        ChunkFileOpen opened = open_chunk_file(files, "f", four_cc(magic), 1, 1);
        file = std::move(opened.file);
        error = status_code(opened.failure);
    }
    VarnLoadFailure find(const char* id, std::uint8_t key, ChunkHeader& header) {
        header = ChunkHeader{four_cc(id), key, 0};
        return find_chunk(*file, header);
    }
};

}  // namespace

TEST(varn_chunk_file, open_errors_in_their_order) {
    auto with = [](auto change) {
        VarnContainer c = two_chunks();
        change(c);
        return c.bytes();
    };
    const std::string valid = two_chunks().bytes();
    const struct {
        const char* name;
        std::string bytes;
        std::int16_t error;
    } cases[] = {
        {"valid", valid, 0},
        {"any revision", with([](VarnContainer& c) { c.revision = 0xFF; }), 0},
        {"version 0", with([](VarnContainer& c) { c.version = 0; }), CHUNK_ERR_OLD},
        {"version 2", with([](VarnContainer& c) { c.version = 2; }), CHUNK_ERR_NEW},
        {"wrong magic", with([](VarnContainer& c) { c.magic = "TSCN"; }), CHUNK_ERR_MAGIC},
        // The magic is compared before the version.
        {"wrong magic and version", with([](VarnContainer& c) {
             c.magic = "TSCN";
             c.version = 7;
         }),
         CHUNK_ERR_MAGIC},
        {"empty file", "", CHUNK_ERR_READ},
        {"first header piece short", valid.substr(0, 11), CHUNK_ERR_READ},
        {"header 25 bytes", valid.substr(0, 25), CHUNK_ERR_READ},
        // The version is checked before anything about the table.
        {"version 2, header only", with([](VarnContainer& c) { c.version = 2; }).substr(0, 26),
         CHUNK_ERR_NEW},
        {"table cut short", valid.substr(0, 26 + 23), CHUNK_ERR_READ},
        {"table size 0", with([](VarnContainer& c) { c.table_size = 0; }), CHUNK_ERR_MEMORY},
        {"table size 0, header only",
         with([](VarnContainer& c) { c.table_size = 0; }).substr(0, 26), CHUNK_ERR_MEMORY},
        {"table size past the end", with([](VarnContainer& c) { c.table_size = 0xFFFFFFFF; }),
         CHUNK_ERR_READ},
        {"table exactly the rest of the file", with([](VarnContainer& c) {
             c.chunks.clear();
             c.table = std::vector<VarnTableEntry>{{"MAPD", 0, -1, 40}};
         }),
         0},
    };
    for (const auto& c : cases) {
        Opened opened(c.bytes);
        EXPECT_EQ(opened.error, c.error) << c.name;
        EXPECT_EQ(opened.file != nullptr, c.error == 0) << c.name;
        if (c.error != 0) {
            EXPECT_EQ(opened.files.open_count(), 0u) << c.name;
        }
    }
}

TEST(varn_chunk_file, missing_file_is_nofile) {
    MemoryFiles files;
    const ChunkFileOpen opened = open_chunk_file(files, "absent", four_cc("TMAP"), 1, 1);
    EXPECT_EQ(opened.file, nullptr);
    EXPECT_EQ(status_code(opened.failure), CHUNK_ERR_NOFILE);
    EXPECT_EQ(opened.failure.open_error, std::errc::no_such_file_or_directory);
}

TEST(varn_chunk_file, keeps_header_fields_and_table) {
    VarnContainer c = two_chunks();
    c.revision = 9;
    Opened opened(c.bytes());
    ASSERT_EQ(opened.error, 0);
    EXPECT_EQ(opened.file->version, 1);
    EXPECT_EQ(opened.file->revision, 9);
    EXPECT_EQ(opened.file->chunk_count, 2);
    EXPECT_EQ(opened.file->chunk_table.size(), 24u);
    opened.file.reset();
    EXPECT_EQ(opened.files.open_count(), 0u);
}

TEST(varn_chunk_file, reads_no_more_of_a_large_table_than_its_counted_entries) {
    // A header that claims an 8 MB table, of which the two counted entries are used.
    VarnContainer c = two_chunks();
    c.table_tail = std::string(8 << 20, '\x7F');
    Opened opened(c.bytes());
    ASSERT_EQ(opened.error, 0);
    EXPECT_EQ(opened.file->chunk_table.size(), 24u);
    ChunkHeader header;
    EXPECT_FALSE(opened.find("CITY", 0, header).failed());
    EXPECT_LT(opened.files.bytes_read, std::size_t{1} << 20);
}

TEST(varn_chunk_file, finds_chunk_and_stands_at_its_data) {
    VarnContainer c = two_chunks();
    c.chunks[1].mode = 2;
    c.chunks[1].key = 0;
    Opened opened(c.bytes());
    ChunkHeader header;
    ASSERT_FALSE(opened.find("CITY", 0, header).failed());
    EXPECT_EQ(header.id, four_cc("CITY"));
    EXPECT_EQ(header.mode, 2);
    std::uint8_t data[6];
    ASSERT_EQ(opened.file->read(data), 6u);
    EXPECT_EQ(std::string(data, data + 6), "cities");

    ASSERT_FALSE(opened.find("MAPD", 0, header).failed());
    EXPECT_EQ(header.mode, 0);
    ASSERT_EQ(opened.file->read({data, 3}), 3u);
    EXPECT_EQ(std::string(data, data + 3), "map");
}

TEST(varn_chunk_file, lookup_cases) {
    constexpr VarnFailure kFound = VarnFailure::none;
    constexpr VarnFailure kMissing = VarnFailure::missing_chunk;
    constexpr VarnFailure kCut = VarnFailure::chunk_header_short;
    constexpr VarnFailure kBeyond = VarnFailure::chunk_beyond_end;
    struct Case {
        const char* name;
        std::vector<VarnTableEntry> table;
        std::optional<std::uint32_t> table_size;
        std::optional<std::uint16_t> chunk_count;
        VarnFailure what;
        std::optional<std::uint64_t> offset;  // where the failure was found
        const char* found_id;                 // the id in the chunk header found
    };
    const Case cases[] = {
        {"first of two duplicates", {{"MAPD", 0, 1}, {"MAPD", 0, 0}}, {}, {}, kFound, {}, "CITY"},
        {"key 1 does not answer key 0", {{"MAPD", 1, 0}}, {}, {}, kMissing, {}, ""},
        {"key 0 after key 1", {{"MAPD", 1, 0}, {"MAPD", 0, 1}}, {}, {}, kFound, {}, "CITY"},
        {"no such id", {{"CITY", 0, 1}}, {}, {}, kMissing, {}, ""},
        {"chunk count 0", {{"MAPD", 0, 0}}, {}, 0, kMissing, {}, ""},
        {"entry past the chunk count", {{"CITY", 0, 1}, {"MAPD", 0, 0}}, {}, 1, kMissing, {}, ""},
        {"entry partly outside the table",
         {{"CITY", 0, 1}, {"MAPD", 0, 0}},
         23,
         {},
         kMissing,
         {},
         ""},
        // The file has 26 + 12 + 15 + 18 = 71 bytes: a chunk at 71 or later lies beyond its
        // end, whether or not the file could be moved there; at 66, 5 bytes of its header are
        // left.
        {"offset past the end", {{"MAPD", 0, -1, 100000}}, {}, {}, kBeyond, 100000, ""},
        {"offset near 4 GB", {{"MAPD", 0, -1, 0xFFFFFFF0}}, {}, {}, kBeyond, 0xFFFFFFF0, ""},
        {"offset at the end", {{"MAPD", 0, -1, 71}}, {}, {}, kBeyond, 71, ""},
        {"chunk header cut short", {{"MAPD", 0, -1, 66}}, {}, {}, kCut, 71, ""},
        {"header of the last byte", {{"MAPD", 0, -1, 70}}, {}, {}, kCut, 71, ""},
    };
    for (const Case& k : cases) {
        VarnContainer c = two_chunks();
        c.table = k.table;
        c.table_size = k.table_size;
        c.chunk_count = k.chunk_count;
        Opened opened(c.bytes());
        ASSERT_EQ(opened.error, 0) << k.name;
        ChunkHeader header;
        const VarnLoadFailure failure = opened.find("MAPD", 0, header);
        EXPECT_EQ(failure.what, k.what) << k.name;
        EXPECT_EQ(failure.offset, k.offset) << k.name;
        if (k.what == kFound) {
            EXPECT_EQ(header.id, four_cc(k.found_id)) << k.name;
        } else {
            EXPECT_EQ(failure.chunk, four_cc("MAPD")) << k.name;
            if (k.what == kBeyond) {
                EXPECT_EQ(failure.file_size, 71u) << k.name;
            }
            // Every lookup failure is bad data to the scenario load's message.
            EXPECT_EQ(status_code(failure), LOAD_ERR_DATA) << k.name;
        }
    }
}

TEST(varn_chunk_file, chunk_header_is_not_compared_with_the_request) {
    VarnContainer c = two_chunks();
    c.chunks[0].id = "XXXX";
    c.chunks[0].key = 5;
    c.table = std::vector<VarnTableEntry>{{"MAPD", 0, 0}};
    Opened opened(c.bytes());
    ChunkHeader header;
    ASSERT_FALSE(opened.find("MAPD", 0, header).failed());
    EXPECT_EQ(header.id, four_cc("XXXX"));
    EXPECT_EQ(header.key, 5);
}

TEST(varn_chunk_file, failed_seek_fails_the_lookup) {
    // The chunk lies beyond the bytes read ahead at the open, so reaching it takes a seek.
    VarnContainer c = two_chunks();
    c.chunks.insert(c.chunks.begin(), varn_plain_chunk("FILL", std::string(64 * 1024, 'f')));
    Opened opened(c.bytes());
    opened.files.fail_seek = true;
    ChunkHeader header;
    const VarnLoadFailure failure = opened.find("MAPD", 0, header);
    EXPECT_EQ(failure.what, VarnFailure::chunk_unreachable);
    EXPECT_EQ(failure.chunk, four_cc("MAPD"));
    EXPECT_EQ(failure.offset, c.chunk_offset(1));
    EXPECT_EQ(status_code(failure), LOAD_ERR_DATA);
}

TEST(varn_chunk_file, lookups_inside_a_small_file_need_no_seek) {
    // A small file is read ahead whole at the open: every chunk is found in the bytes already
    // read, in any order, even when the file layer could no longer seek.
    Opened opened(two_chunks().bytes());
    opened.files.fail_seek = true;
    ChunkHeader header;
    EXPECT_FALSE(opened.find("CITY", 0, header).failed());
    EXPECT_FALSE(opened.find("MAPD", 0, header).failed());
    std::array<std::uint8_t, 3> data{};
    ASSERT_EQ(opened.file->read(data), 3u);
    EXPECT_EQ(std::string(data.begin(), data.end()), "map");
}

TEST(varn_chunk_file, a_chunk_inside_one_just_read_whole_gets_its_own_bytes) {
    // A large plain chunk is read in one piece, past the bytes read ahead; a table entry then
    // points into its last part. Those bytes must come from the file, not from the read-ahead
    // buffer, which holds the chunk's first part.
    std::string big(70 * 1024, 'b');
    big.replace(60000, 4, "ZZZZ");
    VarnContainer c;
    c.magic = "TMAP";
    c.chunks = {varn_plain_chunk("FILL", big)};
    c.table = std::vector<VarnTableEntry>{{"FILL", 0, 0}, {"MAPD", 0, -1, 0}};
    (*c.table)[1].offset = c.chunk_offset(0) + 12 + 60000;  // past the chunk's 12-byte header
    Opened opened(c.bytes());
    ChunkHeader header;
    ASSERT_FALSE(opened.find("FILL", 0, header).failed());
    std::string data(big.size(), '\0');
    ASSERT_EQ(opened.file->read({reinterpret_cast<std::uint8_t*>(data.data()), data.size()}),
              big.size());
    EXPECT_EQ(data, big);
    ASSERT_FALSE(opened.find("MAPD", 0, header).failed());
    EXPECT_EQ(header.id, four_cc("ZZZZ"));
}
