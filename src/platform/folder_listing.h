// The entries of a folder, as the command-line tool lists the folders it is given, and the folders
// it makes for the documents it gathers in a folder of their own.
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

/// A path as the system compares names, for telling whether two paths name one file: on Windows,
/// where names that differ only in letter case are one name, in upper case as Windows folds it
/// (any path that is not UTF-8 as it is); elsewhere as it is.
std::string folded_path(const std::string& path);

/// Makes the folder at path (UTF-8) and every missing folder above it, as `mkdir -p` does; a
/// folder that is there already (made meanwhile by another thread or program too) is no error.
/// False, with error telling why, when the folder is not there afterwards: a file of that name is
/// "not a directory". On Windows the folder may lie below a path longer than MAX_PATH.
bool make_folders(const std::string& path, std::error_code& error);
