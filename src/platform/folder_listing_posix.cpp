// Folder listings through std::filesystem, whose paths keep a name's bytes as they are.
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
