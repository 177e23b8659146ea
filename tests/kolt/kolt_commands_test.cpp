// The three KOLT commands end to end: output names and documents, "File Error" for
// every failure with nothing written, and an earlier output kept.
#include "kolt/kolt_commands.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "kolt/kolt_reader.h"
#include "kolt_read.h"
#include "support/failing_file_ops.h"
#include "support/files.h"
#include "support/kolt_builder.h"
#include "writer/documents.h"

using namespace std::string_literals;
using test_support::file_exists;
using test_support::kolt_code;
using test_support::kolt_map_bytes;
using test_support::kolt_scenario_bytes;
using test_support::KoltMapFields;
using test_support::KoltScenarioFields;
using test_support::KoltText;
using test_support::KoltUnitFields;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

namespace {

// A scenario small enough to write its documents out by hand.
KoltScenarioFields small_scenario() {
    KoltScenarioFields s;
    test_support::KoltPlayerFields p;
    p.bp = 5;
    p.color_t = {10, 20, 30};
    p.color_b = {40, 50, 60};
    s.players = {p};
    s.description = "Hi";
    s.map.width = 3;
    s.map.height = 1;
    // One code for each square of the 3 x 1 map. The map document shows them as CWC: the N becomes
    // W and the f becomes C.
    s.map.terrain = {'C', 'N', 'f'};
    // The resource and the road lie on the same square, so the map document has a single MSD line
    // that carries both S="9" and R="T".
    s.map.resources = {{9, {1, 0}}};
    s.map.roads = {{1, 0}};

    KoltUnitFields rome;
    // The documents number units from 1: id 0 here is G="1" there, and the ids 1, 2 and 3 below
    // become 2, 3 and 4.
    rome.id = 0;
    rome.type = kolt_code("CI");
    rome.loc = {0, 0};
    rome.owner = 1;
    rome.capital = 1;
    rome.e_value = 7;
    rome.production = kolt_code("AR");
    rome.name = "Rome";
    KoltUnitFields guard;
    guard.id = 1;
    guard.type = kolt_code("IN");
    guard.loc = {1, 0};
    guard.owner = 1;
    guard.name = "Guard";
    KoltUnitFields boat;
    boat.id = 2;
    // The scenario document writes this type as DE, while the summary counts it under its source
    // code DD.
    boat.type = kolt_code("DD");
    boat.loc = {1, 0};
    boat.owner = 1;
    // With aboard 1 and status 2 the boat is listed under HOS with V="L" and H="2". The guard on
    // the same square sets neither and is listed under UNHS with V="O".
    boat.aboard = 1;
    boat.status = 2;
    boat.name = "Boat";
    KoltUnitFields ville;
    // Ville sets no owner. It appears among the map's cities but not under SCIS, where Rome is the
    // only entry.
    ville.id = 3;
    ville.type = kolt_code("CI");
    ville.loc = {2, 0};
    ville.important = 1;
    // A second code that changes on the way: the city's S element reads AC.
    ville.production = kolt_code("SC");
    ville.name = "Ville";
    s.map.units = {rome, guard, boat, ville};
    return s;
}

// The date and the title are the same in every run, so tests can compare the whole text byte for
// byte. There is no line break after the closing tag, because the scenario document goes on
// directly with its next section.
const std::string kSmallMapDocument =
    "<MDATA><MDA W=\"3\" H=\"1\" VW=\"F\" HW=\"F\" NC=\"2\" SC=\"0\" IC=\"1\">\r\n"
    "<DSV><![CDATA[2017.08.28  19:00:00]]></DSV><DSC><![CDATA[A Conversion Map]]></DSC></MDA>"
    "<MRS>\r\n"
    "<MR><![CDATA[CWC]]></MR>\r\n"
    "</MRS>\r\n"
    "<MSDS>\r\n"
    "<MSD X=\"1\" Y=\"0\" S=\"9\" R=\"T\" M=\"F\" W=\"F\"/>\r\n"
    "</MSDS>\r\n"
    "<CIS>\r\n"
    "<CD X=\"0\" Y=\"0\" G=\"1\" E=\"7\" I=\"F\" P=\"F\"><N><![CDATA[Rome]]></N>"
    "<S><![CDATA[AR]]></S></CD>\r\n"
    "<CD X=\"2\" Y=\"0\" G=\"4\" E=\"0\" I=\"T\" P=\"F\"><N><![CDATA[Ville]]></N>"
    "<S><![CDATA[AC]]></S></CD>\r\n"
    "</CIS>\r\n"
    "</MDATA>";

// Holds the map document unchanged between the scenario's header and its unit sections. This
// string is built when the program starts, so it must stay below kSmallMapDocument in the file;
// the other way round it would be joined from a string not yet constructed.
const std::string kSmallScenarioDocument =
    "<SCEN><SCNA><DSV><![CDATA[2017.08.28  19:00:00]]></DSV><D><![CDATA[Hi]]></D>\r\n"
    "<U><![CDATA[KOUNITS]]></U>\r\n"
    "<SPLYIS>\r\n"
    "<SPLYI BP=\"5\">\r\n"
    "<PC TR=\"10\" TG=\"20\" TB=\"30\" BR=\"40\" BG=\"50\" BB=\"60\" XR=\"255\" XG=\"255\" "
    "XB=\"255\"/>\r\n"
    "</SPLYI>\r\n"
    "</SPLYIS>\r\n"
    "</SCNA>\r\n" +
    kSmallMapDocument +
    "<SCIS>\r\n"
    "<SCNC G=\"1\" O=\"1\" C=\"T\" S=\"0\"/>\r\n"
    "</SCIS>\r\n"
    "<UNHS>\r\n"
    "<SCNU G=\"2\" O=\"1\" H=\"0\" U=\"IN\" X=\"1\" Y=\"0\" L=\"0\" "
    "V=\"O\"><N><![CDATA[Guard]]></N>"
    "</SCNU>\r\n"
    "</UNHS>\r\n"
    "<HOS>\r\n"
    "<SCNU G=\"3\" O=\"1\" H=\"2\" U=\"DE\" X=\"1\" Y=\"0\" L=\"1\" V=\"L\"><N><![CDATA[Boat]]></N>"
    "</SCNU>\r\n"
    "</HOS>\r\n"
    "<SLEXS>\r\n"
    "</SLEXS>\r\n"
    "</SCEN>\r\n";

// What follows the header line in the report of both scenario commands. The type lines add up to
// the total: 2 CI, 1 DD and 1 IN make 4 units. A change to small_scenario() must be carried into
// this text and into both documents above.
const std::string kSmallSummary =
    "Width: 3  Height: 1, no wrap\r\n"
    "\r\n"
    "1 Resources\r\n"
    "1 Road Squares\r\n"
    "\r\n"
    "4 Total Units, 1 capitals, 1 importants\r\n"
    "-----------\r\n"
    "2 CI\r\n"
    "1 DD\r\n"
    "1 IN\r\n"
    "\r\n"
    "\r\n"
    "1 players\r\n"
    "\r\n"
    "Hi\r\n";

// Real file calls on a file system without unnamed files (so the output goes through a named
// temporary), except that every write fails.
class FailingWrites : public test_support::SystemFileOps {
  public:
    int create_unnamed(const std::string&) override { return -1; }
    // The temporary file already exists when this fails, so a test with these calls also sees
    // whether the temporary is removed again.
    bool write(int, const char*, std::size_t) override { return false; }
};

// Real file calls on a file system without unnamed files, except that the output's folder is
// removed just before the output is created.
class FolderVanishes : public test_support::SystemFileOps {
  public:
    explicit FolderVanishes(std::string folder) : folder_(std::move(folder)) {}
    int create_unnamed(const std::string&) override { return -1; }
    int create(const std::string& path) override {
        // By now the source has been read, so the conversion gets past its reading stage and fails
        // on the output alone.
        std::filesystem::remove_all(folder_);
        // The real create is called on a separate object; calling create on this one would come
        // back to this override without end.
        return SystemFileOps{}.create(path);
    }

  private:
    std::string folder_;
};

}  // namespace

TEST(kolt_commands, both_scenario_commands_write_their_document) {
    const struct {
        Document document;
        const char* header;
        const char* output;
        // A reference is enough here, since both documents live as long as the program.
        const std::string& expected;
    } cases[] = {
        {Document::scenario, "** Scenario File **\r\n", "world_YORL_SCN", kSmallScenarioDocument},
        {Document::map_from_scenario, "** Scenario File (Source For Map) **\r\n",
         "world_YORL_SCN_M", kSmallMapDocument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        TempDir dir;
        write_file(dir.file("world.kos"), kolt_scenario_bytes(small_scenario()));
        ReportText report;
        EXPECT_EQ(convert_kolt(c.document, dir.file("world.kos"), report).status,
                  ConversionStatus::converted);
        EXPECT_EQ(report.str(), c.header + kSmallSummary);
        // The whole folder is compared, so a temporary left behind would fail the test as well as
        // a wrong output name.
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"world.kos", c.output}));
        EXPECT_EQ(read_file(dir.file(c.output)), c.expected);
    }
}

TEST(kolt_commands, the_two_scenario_commands_leave_each_others_output_alone) {
    TempDir dir;
    write_file(dir.file("world.kos"), kolt_scenario_bytes(small_scenario()));
    ReportText report;
    convert_kolt(Document::scenario, dir.file("world.kos"), report);
    convert_kolt(Document::map_from_scenario, dir.file("world.kos"), report);
    // Both outputs are read only after both commands have run; a second command that wrote to the
    // first one's name would show here.
    EXPECT_EQ(read_file(dir.file("world_YORL_SCN")), kSmallScenarioDocument);
    EXPECT_EQ(read_file(dir.file("world_YORL_SCN_M")), kSmallMapDocument);
    EXPECT_EQ(dir.entries(),
              (std::vector<std::string>{"world.kos", "world_YORL_SCN", "world_YORL_SCN_M"}));
}

TEST(kolt_commands, map_command_writes_the_map_document) {
    TempDir dir;
    // Taking the map out of the scenario lets the expected text be the same kSmallMapDocument that
    // the scenario commands are held to.
    KoltMapFields m = small_scenario().map;
    write_file(dir.file("island.kol"), kolt_map_bytes(m));
    ReportText report;
    EXPECT_EQ(convert_kolt(Document::map, dir.file("island.kol"), report).status,
              ConversionStatus::converted);
    // The map report ends after the unit counts. The player count and the description belong to
    // the scenario reports only.
    EXPECT_EQ(report.str(),
              "** Map File **\r\n"
              "Width: 3  Height: 1, no wrap\r\n\r\n1 Resources\r\n1 Road Squares\r\n"
              "\r\n4 Total Units, 1 capitals, 1 importants\r\n-----------\r\n"
              "2 CI\r\n1 DD\r\n1 IN\r\n\r\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"island.kol", "island_YORL"}));
    EXPECT_EQ(read_file(dir.file("island_YORL")), kSmallMapDocument);
}

TEST(kolt_commands, scenario_without_description_writes_the_default_text) {
    TempDir dir;
    KoltScenarioFields s = small_scenario();
    // Absent is a state of its own in the builder, set here in place of the text "Hi".
    s.description = KoltText::absent();
    write_file(dir.file("plain.kos"), kolt_scenario_bytes(s));
    ReportText report;
    convert_kolt(Document::scenario, dir.file("plain.kos"), report);
    // The report shows an empty line where the description would stand; the default text goes into
    // the document only.
    EXPECT_NE(report.str().find("1 players\r\n\r\n\r\n"), std::string::npos);
    const std::string doc = read_file(dir.file("plain_YORL_SCN"));
    // Compares the first line with its line break. If the document had no line break, npos + 1
    // would wrap to 0, the substring would be empty and the comparison would fail.
    EXPECT_EQ(doc.substr(0, doc.find('\n') + 1),
              "<SCEN><SCNA><DSV><![CDATA[2017.08.28  19:00:00]]></DSV>"
              "<D><![CDATA[Converted KOLT Scenario]]></D>\r\n");
}

TEST(kolt_commands, the_last_four_characters_go_whatever_they_are) {
    TempDir dir;
    // The name has no extension: "mapfile" loses "file" and gains "_YORL", which gives "map_YORL".
    write_file(dir.file("mapfile"), kolt_map_bytes(KoltMapFields{}));
    ReportText report;
    convert_kolt(Document::map, dir.file("mapfile"), report);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"map_YORL", "mapfile"}));
}

TEST(kolt_commands, running_again_replaces_the_earlier_output) {
    TempDir dir;
    write_file(dir.file("world.kos"), kolt_scenario_bytes(small_scenario()));
    write_file(dir.file("world_YORL_SCN"), "old output");
    ReportText report;
    convert_kolt(Document::scenario, dir.file("world.kos"), report);
    EXPECT_EQ(read_file(dir.file("world_YORL_SCN")), kSmallScenarioDocument);
}

TEST(kolt_commands, missing_source_is_a_file_error_and_creates_nothing) {
    TempDir dir;
    ReportText report;
    // Old text in the report shows that a failure replaces what was there instead of adding to it.
    report.assign("previous text");
    EXPECT_EQ(convert_kolt(Document::map, dir.file("absent.kol"), report).status,
              ConversionStatus::source_failed);
    EXPECT_EQ(report.str(), "File Error");
    convert_kolt(Document::scenario, dir.file("absent.kos"), report);
    EXPECT_EQ(report.str(), "File Error");
    // Here the folder is missing too, not just the file; the result must be the same.
    EXPECT_EQ(
        convert_kolt(Document::map_from_scenario, dir.file("no-such-folder/absent.kos"), report)
            .status,
        ConversionStatus::source_failed);
    EXPECT_EQ(report.str(), "File Error");
    EXPECT_TRUE(dir.entries().empty());
}

TEST(kolt_commands, a_source_that_cannot_be_read_is_a_file_error) {
    // A folder, and (where the file system has named pipes) a pipe without a writer, which must
    // fail at once rather than wait for one.
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder.kol"));
    std::vector<std::string> names{"folder.kol"};
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(dir.file("pipe.kol").c_str(), 0600), 0);
    names.push_back("pipe.kol");
#endif
    for (const std::string& name : names) {
        ReportText report;
        convert_kolt(Document::map, dir.file(name), report);
        EXPECT_EQ(report.str(), "File Error") << name;
    }
    // The sources must be the only entries, so neither failure may leave an output such as
    // folder_YORL.
    EXPECT_EQ(dir.entries(), names);
}

TEST(kolt_commands, damaged_source_is_a_file_error_and_keeps_the_earlier_output) {
    TempDir dir;
    std::string bytes = kolt_scenario_bytes(small_scenario());
    // Half the bytes let the reader start on valid data and fail part of the way through, with an
    // earlier output already in place.
    bytes.resize(bytes.size() / 2);
    write_file(dir.file("world.kos"), bytes);
    write_file(dir.file("world_YORL_SCN"), "earlier output");
    ReportText report;
    convert_kolt(Document::scenario, dir.file("world.kos"), report);
    EXPECT_EQ(report.str(), "File Error");
    EXPECT_EQ(read_file(dir.file("world_YORL_SCN")), "earlier output");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"world.kos", "world_YORL_SCN"}));
}

TEST(kolt_commands, truncating_a_scenario_at_every_offset_gives_file_error_and_no_output) {
    TempDir dir;
    const std::string bytes = kolt_scenario_bytes(small_scenario());
    // Runs from an empty file up to one byte short of the whole. The complete file is left for the
    // end of the test.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        write_file(dir.file("cut.kos"), bytes.substr(0, n));
        for (const Document document : {Document::scenario, Document::map_from_scenario}) {
            ReportText report;
            // ASSERT rather than EXPECT: the first length that goes wrong ends the test, instead
            // of giving a failure for each length after it.
            ASSERT_EQ(convert_kolt(document, dir.file("cut.kos"), report).status,
                      ConversionStatus::source_failed)
                << n << " bytes";
            ASSERT_EQ(report.str(), "File Error")
                << n << " bytes, document " << static_cast<int>(document);
            ASSERT_EQ(dir.entries(), (std::vector<std::string>{"cut.kos"})) << n << " bytes";
        }
        // The map command gets the same cut bytes, so it meets a player section where it expects a
        // map header, and must refuse it at each length as well.
        ReportText report;
        convert_kolt(Document::map, dir.file("cut.kos"),
                     report);  // the scenario read as a map file
        ASSERT_EQ(report.str(), "File Error") << n << " bytes as a map";
        ASSERT_EQ(dir.entries(), (std::vector<std::string>{"cut.kos"})) << n << " bytes";
    }
    // The uncut bytes convert, which shows that the failures above came from the cutting and not
    // from the scenario itself.
    write_file(dir.file("cut.kos"), bytes);
    ReportText report;
    convert_kolt(Document::scenario, dir.file("cut.kos"), report);
    EXPECT_EQ(report.str(), "** Scenario File **\r\n" + kSmallSummary);
}

TEST(kolt_commands, hostile_source_is_a_file_error_and_keeps_the_earlier_output) {
    TempDir dir;
    KoltMapFields m;
    m.set_size(2, 2);
    // The file states a count of -1 while its size and grid are valid, so the reader gets as far
    // as this count before it refuses the file.
    m.koth_square_count = -1;
    write_file(dir.file("bad.kol"), kolt_map_bytes(m));
    write_file(dir.file("bad_YORL"), "earlier");
    ReportText report;
    EXPECT_EQ(convert_kolt(Document::map, dir.file("bad.kol"), report).status,
              ConversionStatus::source_failed);
    EXPECT_EQ(report.str(), "File Error");
    EXPECT_EQ(read_file(dir.file("bad_YORL")), "earlier");
}

TEST(kolt_commands, a_grid_larger_than_memory_in_a_file_with_holes_is_a_file_error) {
    // 2^21 x 2^21 squares in an 8 TB file that is almost all hole: the file's size allows the
    // grid, but no machine holds its 4 TB. The read fails instead of ending the program.
    std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
    int mode = 0;
    // On Linux, mode 1 grants every request for memory, so the refusal this test relies on would
    // not come. Where the file cannot be opened the extraction fails and the test goes on.
    if (overcommit >> mode && mode == 1)
        GTEST_SKIP() << "memory is never refused on this machine";
    TempDir dir;
    KoltMapFields m;
    // Width and height are set directly, so the builder never has to hold 2^42 codes in memory.
    m.width = m.height = 1 << 21;  // no codes written: the hole supplies them
    write_file(dir.file("huge.kol"), kolt_map_bytes(m));
    // At two bytes a code, 2^42 squares take 2^43 bytes; the further 2^20 leave room for the
    // header and the sections after the grid. The shifts are done in uintmax_t because 1 << 43
    // does not fit an int.
    const std::uintmax_t size = (std::uintmax_t{1} << 43) + (std::uintmax_t{1} << 20);
    std::error_code error;
    // The overload with an error code does not throw, so a file system that refuses the size skips
    // the test instead of failing it.
    std::filesystem::resize_file(test_support::path_of(dir.file("huge.kol")), size, error);
    if (error)
        GTEST_SKIP() << "this file system holds no file of " << size << " bytes";
    write_file(dir.file("huge_YORL"), "earlier");
    ReportText report;
    convert_kolt(Document::map, dir.file("huge.kol"), report);
    EXPECT_EQ(report.str(), "File Error");
    EXPECT_EQ(read_file(dir.file("huge_YORL")), "earlier");
}

TEST(kolt_commands, a_folder_at_the_output_name_is_a_file_error) {
    TempDir dir;
    write_file(dir.file("world.kos"), kolt_scenario_bytes(small_scenario()));
    // The source is valid, and only the last step, putting the document at its name, has to fail.
    std::filesystem::create_directory(dir.file("world_YORL_SCN"));
    ReportText report;
    // The report is "File Error" for both kinds of failure; the status is what tells a failed
    // output from a failed source.
    EXPECT_EQ(convert_kolt(Document::scenario, dir.file("world.kos"), report).status,
              ConversionStatus::output_failed);
    EXPECT_EQ(report.str(), "File Error");
    // The folder itself must survive: a failed conversion may not clear away what stands at the
    // output name.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("world_YORL_SCN")));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"world.kos", "world_YORL_SCN"}));
}

TEST(kolt_commands, an_output_whose_folder_is_gone_is_a_file_error) {
    // The output lies in the source's folder, so the folder can only be missing when it goes
    // away after the source was read: the file calls remove it just before the create.
    TempDir dir;
    // The slash at the end is needed, as the file name is simply appended to this string below.
    const std::string folder = dir.file("maps/");
    std::filesystem::create_directory(folder);
    write_file(folder + "x.kol", kolt_map_bytes(KoltMapFields{}));
    FolderVanishes ops(folder);
    ReportText report;
    EXPECT_EQ(convert_kolt(Document::map, folder + "x.kol", report,
                           ConvertOptions{std::nullopt, &ops, {}})
                  .status,
              ConversionStatus::output_failed);
    EXPECT_EQ(report.str(), "File Error");
    // The folder went with the source in it, and the conversion must not create it again for its
    // output.
    EXPECT_TRUE(dir.entries().empty());
}

TEST(kolt_commands, an_injected_write_failure_keeps_the_earlier_output) {
    TempDir dir;
    write_file(dir.file("world.kos"), kolt_scenario_bytes(small_scenario()));
    write_file(dir.file("world_YORL_SCN"), "earlier output");
    FailingWrites ops;
    ReportText report;
    EXPECT_EQ(convert_kolt(Document::scenario, dir.file("world.kos"), report,
                           ConvertOptions{std::nullopt, &ops, {}})
                  .status,
              ConversionStatus::output_failed);
    EXPECT_EQ(report.str(), "File Error");
    EXPECT_EQ(read_file(dir.file("world_YORL_SCN")), "earlier output");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"world.kos", "world_YORL_SCN"}));

    // The map command would write to world_YORL, a name not in the folder yet, so the unchanged
    // list also shows that no partial file appears where there was no earlier output.
    convert_kolt(Document::map, dir.file("world.kos"), report,
                 ConvertOptions{std::nullopt, &ops, {}});
    EXPECT_EQ(report.str(), "File Error");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"world.kos", "world_YORL_SCN"}));
}

TEST(kolt_commands, the_outcome_names_the_document_written_or_tried) {
    // Beside the source or in the output folder; a document that could not be written is named
    // as well; a source that failed began no document.
    const struct {
        const char* name;
        bool source_present;
        bool folder_at_output;
        const char* output_folder;
        ConversionStatus status;
        const char* document;  // under the test's folder; "" for none
    } cases[] = {
        {"beside the source", true, false, "", ConversionStatus::converted, "world_YORL_SCN"},
        {"in the output folder", true, false, "out/", ConversionStatus::converted,
         "out/world_YORL_SCN"},
        {"not written", true, true, "", ConversionStatus::output_failed, "world_YORL_SCN"},
        {"no source", false, false, "", ConversionStatus::source_failed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.source_present)
            write_file(dir.file("world.kos"), kolt_scenario_bytes(small_scenario()));
        // With a folder in the way the output fails, yet the outcome must still name the path that
        // was tried.
        if (c.folder_at_output)
            std::filesystem::create_directory(dir.file("world_YORL_SCN"));
        ConvertOptions options;
        // The option is set only where the case names a folder; left alone, it puts the document
        // beside the source. The test does not create "out/" itself.
        if (*c.output_folder != '\0')
            options.output_folder = dir.file(c.output_folder);
        ReportText report;
        const ConversionOutcome outcome =
            convert_kolt(Document::scenario, dir.file("world.kos"), report, options);
        EXPECT_EQ(outcome.status, c.status);
        // An empty name in the table stands for an empty path, and must not be turned into the
        // path of the test's folder.
        EXPECT_EQ(outcome.document_path,
                  *c.document == '\0' ? std::string() : dir.file(c.document));
        if (c.status == ConversionStatus::converted) {
            // Reads the document through the path in the outcome, so the path must be usable as it
            // stands and not merely look right.
            EXPECT_EQ(read_file(outcome.document_path), kSmallScenarioDocument);
        }
    }
}

TEST(kolt_commands, a_failure_says_why) {
    // Sources that cannot be opened give the open's error; sources that cannot be read give
    // what the reader refused, with its value and offset, or the part of the file where the
    // stream ended and the offset of the byte where reading stopped; outputs give the failed
    // file call's error. (The reader's tests hold every refusal's words.)
    KoltMapFields negative_width;
    negative_width.width = -1;
    KoltMapFields negative_count;
    negative_count.set_size(2, 2);
    negative_count.koth_square_count = -1;
    std::string cut_units = kolt_map_bytes(small_scenario().map);
    // The name is stored as 6 bytes, one more than the letters of "Ville". With the last byte
    // gone, a length of 6 faces 5 bytes left, and the refusal names the length rather than an end
    // of the stream.
    cut_units.pop_back();
    const struct {
        const char* label;
        // The two rows of zero bytes need the s suffix of their literals: read as a plain C
        // string, "\0\0" would end at once and give an empty file.
        std::optional<std::string> bytes;  // none: no file at all
        Document document;
        const char* why;
    } cases[] = {
        {"missing", std::nullopt, Document::map, "no such file"},
        {"players", "\0\0"s, Document::scenario,
         "not a KOLT file: the stream ends inside the players at byte 0"},
        {"header", "\0\0"s, Document::map,
         "not a KOLT file: the stream ends inside the header at byte 0"},
        {"negative width", kolt_map_bytes(negative_width), Document::map,
         // Its header's two database names of five bytes take 18 bytes.
         "not a KOLT file: the width at byte 18 is -1, below 0"},
        {"negative count", kolt_map_bytes(negative_count), Document::map,
         "not a KOLT file: the KOTH square count at byte 52 is -1, below 0"},
        {"cut units", cut_units, Document::map,
         // The file lost the last byte of its last unit's name "Ville".
         "not a KOLT file: the length of a unit's name at byte 242 is 6, more than the 5 bytes "
         "left"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Every case uses the name x.kol, the scenario one too: the document asked for decides how
        // the file is read, not its extension.
        if (c.bytes)
            write_file(dir.file("x.kol"), *c.bytes);
        ReportText report;
        const ConversionOutcome outcome = convert_kolt(c.document, dir.file("x.kol"), report);
        EXPECT_EQ(outcome.status, ConversionStatus::source_failed) << c.label;
        EXPECT_EQ(report.str(), "File Error") << c.label;
        // The report stays a bare "File Error"; the details are found only in the outcome's
        // reason.
        EXPECT_EQ(outcome.reason, c.why) << c.label;
    }

    TempDir dir;
    std::filesystem::create_directory(dir.file("folder.kol"));
    struct Unopened {
        const char* name;
        const char* why;
    };
    // A vector and not an array, because the entries that need POSIX are added below.
    std::vector<Unopened> unopened{{"folder.kol", "is a folder"}};
    // Named pipes and links that anybody may make are POSIX things.
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(dir.file("pipe.kol").c_str(), 0600), 0);
    // The link points to itself, so following it never reaches a file and the open gives up.
    std::filesystem::create_symlink(dir.file("loop.kol"), dir.file("loop.kol"));
    unopened.push_back({"pipe.kol", "not a regular file"});
    unopened.push_back({"loop.kol", "a link loop"});
#endif
    for (const auto& u : unopened) {
        ReportText report;
        EXPECT_EQ(convert_kolt(Document::map, dir.file(u.name), report).reason, u.why) << u.name;
    }

    write_file(dir.file("world.kos"), kolt_scenario_bytes(small_scenario()));
    // The last of the three kinds of failure: the source is read in full and the folder at the
    // output name stops the document.
    std::filesystem::create_directory(dir.file("world_YORL_SCN"));
    ReportText report;
    const ConversionOutcome outcome =
        convert_kolt(Document::scenario, dir.file("world.kos"), report);
    EXPECT_EQ(outcome.status, ConversionStatus::output_failed);
    EXPECT_EQ(report.str(), "File Error");
    EXPECT_EQ(outcome.reason, "is a folder");
}

TEST(kolt_commands, two_conversions_run_at_once_on_two_threads) {
    TempDir dir;
    KoltMapFields big;
    // 60,000 squares against the other source's 3, so the two threads do unequal work at the same
    // time.
    big.set_size(300, 200, 'N');
    write_file(dir.file("a.kos"), kolt_scenario_bytes(small_scenario()));
    write_file(dir.file("b.kol"), kolt_map_bytes(big));
    ReportText report_a;
    ReportText report_b;
    for (int round = 0; round < 5; ++round) {
        // Each thread has its own source, output and report. State shared inside the converter
        // would be the only way for one to disturb the other.
        std::thread a([&] { convert_kolt(Document::scenario, dir.file("a.kos"), report_a); });
        std::thread b([&] { convert_kolt(Document::map, dir.file("b.kol"), report_b); });
        // The reports may be read only after both joins; before that a thread could still be
        // writing to them.
        a.join();
        b.join();
        EXPECT_EQ(report_a.str(), "** Scenario File **\r\n" + kSmallSummary);
        // This map has a grid and nothing else, so its report has no resource, road or unit lines.
        EXPECT_EQ(report_b.str(), "** Map File **\r\nWidth: 300  Height: 200, no wrap\r\n\r\n");
    }
    EXPECT_EQ(read_file(dir.file("a_YORL_SCN")), kSmallScenarioDocument);
}

TEST(kolt_commands, a_large_source_converts_like_the_same_bytes_in_memory) {
    // A source of several megabytes is read in several windows, its grid in strips of columns
    // (fewer columns at a time for a tall map); the document must not depend on where the
    // windows and strips end.
    const struct {
        int width;
        int height;
    } shapes[] = {{1500, 1500}, {45, 60000}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
        KoltMapFields map;
        map.set_size(shape.width, shape.height, 'S');
        // Marks one square in every third row and moves it along the columns: a diagonal on the
        // 1500 x 1500 map, and on the 45 wide map a pattern that starts again every 45 rows. A
        // strip put in the wrong place would move the marks and change the document.
        for (int i = 0; i < shape.height; i += 3)
            map.set_terrain(i % shape.width, i, 'f');
        KoltUnitFields city;
        city.id = 0;
        // The last square of the grid, (1499, 1499) or (44, 59999), so a size or an offset that
        // goes wrong late in the file would show. Both values fit the 16 bits of a location.
        city.loc = {static_cast<std::uint16_t>(shape.width - 1),
                    static_cast<std::uint16_t>(shape.height - 1)};
        city.type = kolt_code("CI");
        city.name = "Far Corner";
        map.units.push_back(city);
        const std::string bytes = kolt_map_bytes(map);
        // Guards the point of the test: 2,250,000 and 2,700,000 squares at two bytes each are both
        // above 4,194,304 bytes. A smaller shape might fit a single window and prove nothing.
        ASSERT_GT(bytes.size(), 4u << 20);

        TempDir dir;
        write_file(dir.file("large.kol"), bytes);
        ReportText report;
        convert_kolt(Document::map, dir.file("large.kol"), report);
        // Stops here on a failed conversion, before two long documents are compared.
        ASSERT_NE(report.str(), "File Error");

        YORLData model;
        ReportText expected_report;
        // The header line comes from the command and not from the reader, so it is put in first;
        // the reader adds its summary after it.
        expected_report.assign("** Map File **\r\n");
        ASSERT_TRUE(
            read_kolt_bytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                            KoltFileKind::map, model, expected_report));
        StringSink expected;
        TextOut out(expected);
        write_map_document(out, model);
        // The text must be flushed before expected.bytes is read, or its end could still be
        // waiting in the writer.
        ASSERT_TRUE(out.flush());
        EXPECT_EQ(report.str(), expected_report.str());
        EXPECT_EQ(read_file(dir.file("large_YORL")), expected.bytes);
    }
}
