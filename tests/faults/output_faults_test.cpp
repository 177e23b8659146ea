// Every call that writes a command's output is made to fail in turn: the command reports its
// failure, leaves no temporary or partial file, and keeps an earlier output byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "kolt/kolt_commands.h"
#include "support/failing_file_ops.h"
#include "support/files.h"
#include "support/recording_sink.h"
#include "varn/varn_commands.h"

namespace fs = std::filesystem;
using test_support::FailingFileOps;
using test_support::read_file;
using test_support::TempDir;

namespace {

struct Case {
    const char* source;   // an example file
    const char* output;   // the document it gives
    const char* failure;  // the command's failure report
    std::function<void(const TempDir&, ReportText&, FileOps&)> run;
};

std::string example(const char* name) {
    return std::string(YORL_SOURCE_DIR) + "/examples/" + name;
}

const Case kCases[] = {
    {"island.kol", "island_YORL", "File Error",
     [](const TempDir& d, ReportText& r, FileOps& ops) {
         convert_kolt(Document::map, d.file("island.kol"), r,
                      ConvertOptions{std::nullopt, &ops, {}});
     }},
    {"conquest.kos", "conquest_YORL_SCN", "File Error",
     [](const TempDir& d, ReportText& r, FileOps& ops) {
         convert_kolt(Document::scenario, d.file("conquest.kos"), r,
                      ConvertOptions{std::nullopt, &ops, {}});
     }},
    {"continent.map", "continent_YORL", "Conversion Failed\n\n",
     [](const TempDir& d, ReportText& r, FileOps& ops) {
         test_support::RecordingSink sink;
         convert_varn(Document::map, d.file("continent.map"), r, sink,
                      ConvertOptions{YORL_VARN_SCRAMBLE_MASK, &ops, {}});
     }},
    {"invasion.scn", "invasion_YORL_SCN", "Conversion Failed\n\n",
     [](const TempDir& d, ReportText& r, FileOps& ops) {
         test_support::RecordingSink sink;
         convert_varn(Document::scenario, d.file("invasion.scn"), r, sink,
                      ConvertOptions{YORL_VARN_SCRAMBLE_MASK, &ops, {}});
     }},
};

}  // namespace

TEST(output_faults, each_failing_output_call_keeps_the_earlier_output) {
    const std::string earlier = "an earlier output\r\n";
    for (const bool unnamed : {true, false}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(::testing::Message() << c.source << ", unnamed " << unnamed);
            // A clean run that replaces an earlier output tells how many output calls there are.
            TempDir clean;
            fs::copy_file(example(c.source), clean.file(c.source));
            test_support::write_file(clean.file(c.output), earlier);
            FailingFileOps counter(-1, unnamed);
            ReportText report;
            c.run(clean, report, counter);
            ASSERT_NE(report.str(), c.failure);
            ASSERT_NE(read_file(clean.file(c.output)), earlier);
            ASSERT_GE(counter.calls, 4);  // create or link, at least one write, close, rename

            for (int fail_at = 0; fail_at < counter.calls; ++fail_at) {
                SCOPED_TRACE(fail_at);
                TempDir dir;
                fs::copy_file(example(c.source), dir.file(c.source));
                test_support::write_file(dir.file(c.output), earlier);
                FailingFileOps ops(fail_at, unnamed);
                report.assign("stale");
                c.run(dir, report, ops);
                EXPECT_EQ(report.str(), c.failure);
                EXPECT_EQ(read_file(dir.file(c.output)), earlier);
                EXPECT_EQ(dir.entries(), (std::vector<std::string>{c.source, c.output}));
            }
        }
    }
}
