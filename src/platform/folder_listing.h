// The entries of a folder, as the command-line tool lists the folders it is given.
#pragma once

#include <string>
#include <system_error>
#include <vector>

/// One entry of a folder: its name in UTF-8, and whether it is a folder.
struct FolderEntry {
    std::string name;
    bool folder = false;

    friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

/// Whether path (UTF-8) names a folder, or a link to one. On Windows also a folder whose path is
/// longer than the classic MAX_PATH limit.
bool is_folder(const std::string& path);

/// The entries of the folder at path (UTF-8), without "." and "..", in the system's order. A link
/// to a folder (on Windows also a junction) is left out, so that a link back to a parent never
/// makes a loop; a link to a file is an entry. On Windows the folder may lie below a path longer
/// than MAX_PATH. Empty, with error telling why, when the folder cannot be listed.
std::vector<FolderEntry> list_folder(const std::string& path, std::error_code& error);
