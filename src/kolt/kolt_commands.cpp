// The KOLT conversions: read the whole source into a model, and only then write the document
// through the output file.
#include "kolt/kolt_commands.h"

#include <cstdint>
#include <new>
#include <string_view>

#include "kolt/kolt_reader.h"
#include "model/source_file.h"
#include "model/yorl_data.h"
#include "platform/file_descriptor.h"
#include "writer/documents.h"

namespace {

// Bytes from an open file, with large reads.
class FdSource : public KoltSource {
  public:
    explicit FdSource(int fd) : fd_(fd) {}
    std::size_t read(std::uint8_t* dest, std::size_t size) override {
        return read_source_bytes(fd_, dest, size);
    }

  private:
    int fd_;
};

class FdCloser {
  public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() { close_file_descriptor(fd_); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

  private:
    int fd_;
};

// The source is read in windows of this size: large reads, and no buffer of the file's size.
constexpr std::size_t kReadWindow = std::size_t{1} << 20;

// Reads the source file into the model, appending the summary lines to the report.
bool read_source(const std::string& path, bool scenario_file, YORLData& model, ReportText& report) {
    std::uint64_t size = 0;
    const int fd = open_source_file(path, size);
    if (fd < 0)
        return false;
    FdCloser closer(fd);

    FdSource source(fd);
    try {
        KoltCursor in(source, size, kReadWindow);
        return read_kolt_file(in, scenario_file, model, report);
    } catch (const std::bad_alloc&) {
        // Counts are checked against the file's size, but a large file with holes can still
        // claim more memory than the machine has: it fails like any other unreadable file.
        return false;
    }
}

std::string_view header_line(Document document) {
    switch (document) {
        case Document::map:
            return "** Map File **\r\n";
        case Document::scenario:
            return "** Scenario File **\r\n";
        case Document::map_from_scenario:
            return "** Scenario File (Source For Map) **\r\n";
    }
    return {};
}

}  // namespace

ConversionStatus convert_kolt(Document document, const std::string& path, ReportText& report,
                              FileOps& file_ops) {
    const Conversion conversion{SourceFormat::kolt, document};
    report.assign(header_line(document));

    YORLData model;
    if (!read_source(path, conversion.reads_scenario_file(), model, report)) {
        // The only failure text of the KOLT conversions: no partial summary is ever shown.
        report.assign("File Error");
        return ConversionStatus::source_failed;
    }

    // The output is written only after the whole file was read; a failure to create, write or
    // rename it leaves no file and keeps an earlier output (write_output_file). It is reported
    // with the same text as an unreadable source (the product's own rule).
    const bool written = write_output_file(
        output_path(path, conversion.output_suffix()),
        [&](TextOut& out) {
            if (conversion.writes_scenario_document()) {
                write_scenario_document(out, model);
            } else {
                write_map_document(out, model);
            }
        },
        file_ops);
    if (!written) {
        report.assign("File Error");
        return ConversionStatus::output_failed;
    }
    return ConversionStatus::converted;
}
