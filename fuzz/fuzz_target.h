// Shared by the fuzz targets: each takes the input bytes through a whole conversion command,
// from a source file in a private temporary directory to the document written next to it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/report_text.h"
#include "platform/output_files.h"
#include "varn/message_sink.h"

namespace fuzz {

/// The private directory of this fuzzing process, removed at exit.
class WorkDir {
  public:
    WorkDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "yorl-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern + "/";
    }
    ~WorkDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

    /// Writes the input as the source file name and removes every earlier output.
    std::string put_source(const char* name, const std::uint8_t* data, std::size_t size) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
        const std::string file = path_ + name;
        FILE* f = std::fopen(file.c_str(), "wb");
        if (f == nullptr)
            std::abort();
        if (size > 0 && std::fwrite(data, 1, size, f) != size)
            std::abort();
        std::fclose(f);
        return file;
    }

    bool exists(const char* name) const {
        std::error_code ignored;
        return std::filesystem::exists(path_ + name, ignored);
    }

  private:
    std::string path_;
};

/// The real file calls without the flushes to the disk: each execution writes its document as a
/// conversion does, but a busy disk cannot make it slow enough to count as a timeout. (The order of
/// flushes and renames has tests of its own.)
class UnsyncedFileOps : public SystemFileOps {
  public:
    bool sync(int /*fd*/) override {
        ++skipped_syncs;
        return true;
    }
    void sync_directory(const std::string& /*directory*/) override {}
    /// The flushes asked for and not made: a document written always asks for one.
    int skipped_syncs = 0;
};

/// Aborts unless a conversion that gave a document wrote it through ops.
inline void check_written_through(const UnsyncedFileOps& ops, bool written) {
    if (written && ops.skipped_syncs == 0)
        std::abort();
}

/// Takes the VARN reader's messages and checks that each is a proper text.
class CheckingSink : public MessageSink {
  public:
    void warning(std::string_view check, std::string_view file, int line) override {
        if (check.empty() || file != "VARNMapStuff" || line <= 0)
            std::abort();
        if (assertion_text(check, file, line).find('\0') != std::string::npos)
            std::abort();
    }
    void load_error(std::string_view caption, std::string_view text) override {
        if (caption != "File Error!" || text.empty())
            std::abort();
    }
};

/// A report must be a text without zero bytes that fits the report box.
inline void check_report(const ReportText& report) {
    if (report.size() > ReportText::kMaxLength)
        std::abort();
    if (report.str().find('\0') != std::string::npos)
        std::abort();
}

}  // namespace fuzz
