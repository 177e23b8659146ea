// The choice of a source file: the interface the dialog asks, and the split of a chosen path
// into its directory and its file name.
#pragma once

#include <string>
#include <string_view>

/// The one filter a command offers: the text shown for it and the pattern it matches.
struct FileFilter {
    std::string_view description;
    std::string_view pattern;
};

/// The filter every chooser offers last, after its command's own: every file, also one without
/// an extension, so that a source under another name can be chosen.
inline constexpr FileFilter kAllFilesFilter{"All files (*.*)", "*"};

/// Asks the user for one existing source file. The chooser offers filter, chosen at first, and
/// kAllFilesFilter.
class FileChooser {
  public:
    virtual ~FileChooser() = default;
    /// On entry directory is where the file dialog opens (empty, before any choice: the user's
    /// documents folder) and
    /// file_name the name it shows. Returns non-zero when a file was chosen: directory then
    /// holds its directory with the trailing separator and file_name its name. Returns 0 when
    /// the user cancelled, the dialog failed or a choice is already under way; both buffers
    /// are then unchanged.
    virtual int choose_source_file(std::string& directory, std::string& file_name,
                                   const FileFilter& filter, std::string_view default_extension,
                                   std::string_view title) = 0;
};

/// A chosen path split after its last separator.
struct SplitPath {
    std::string directory;  // up to and including the last separator
    std::string file_name;  // the rest
};

/// Splits an absolute path as the file dialog returns it: "/maps/island.kol" gives "/maps/"
/// and "island.kol", "/x.map" gives "/" and "x.map".
SplitPath split_chosen_path(std::string_view path);
