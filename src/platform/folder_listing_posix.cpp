// Folder listings through std::filesystem, whose paths keep a name's bytes as they are, and new
// folders with mkdir.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/folder_listing.h"

namespace fs = std::filesystem;

bool is_folder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(fs::path(path), error);
}

std::vector<FolderEntry> list_folder(const std::string& path, std::error_code& error) {
    std::vector<FolderEntry> entries;
    error.clear();
    for (fs::directory_iterator it(fs::path(path), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code type_error;
        const bool folder = it->is_directory(type_error);
        if (folder && it->is_symlink(type_error))
            continue;
        entries.push_back({it->path().filename().string(), folder});
    }
    if (error)
        entries.clear();
    return entries;
}

std::string folded_path(const std::string& path) {
    return path;
}

bool make_folders(const std::string& path, std::error_code& error) {
    error.clear();
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    int code = errno;
    if (code == ENOENT) {
        // A missing parent is made first; a path without one (the empty path) stays missing.
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty() && parent != fs::path(path) && make_folders(parent.string(), error)) {
            if (::mkdir(path.c_str(), 0777) == 0)
                return true;
            code = errno;
        } else if (error) {
            return false;
        }
    }
    // What is there already is enough when it is a folder, or a link to one.
    struct stat there {};
    if (code == EEXIST && ::stat(path.c_str(), &there) == 0)
        code = S_ISDIR(there.st_mode) ? 0 : ENOTDIR;
    error = std::error_code(code, std::generic_category());
    return code == 0;
}
