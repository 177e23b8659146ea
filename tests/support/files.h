// File helpers for tests: a temporary directory that cleans up after itself, whole-file reads
// and writes, and a listing of a directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

/// A path given in UTF-8 as a filesystem path (a narrow string would be read in the ANSI code
/// page on Windows), and back.
std::filesystem::path path_of(const std::string& utf8);
std::string utf8_of(const std::filesystem::path& path);
/// name inside folder, joined with the system's separator as a directory listing joins them.
std::string joined(const std::string& folder, std::string_view name);

/// A fresh directory under the system's temporary directory, removed with all its content.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The directory with a trailing separator, as the file chooser hands it over.
    const std::string& path() const { return path_; }
    /// path() followed by name.
    std::string file(std::string_view name) const { return path_ + std::string(name); }
    /// Names of the entries, sorted.
    std::vector<std::string> entries() const;

  private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);
bool file_exists(const std::string& path);

}  // namespace test_support
