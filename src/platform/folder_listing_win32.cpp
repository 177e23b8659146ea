// Folder listings and new folders with the wide Windows calls, through the long-path form of
// wide_path, so that folders deeper than MAX_PATH list and are made as shallow ones are (the C run
// time's directory calls stop at that limit); names compared as Windows compares them.
#include "platform/folder_listing.h"
#include "platform/wide_text_win32.h"
#include "platform/windows_path_win32.h"

namespace {

// make_folders on a wide path in the form wide_path gives (absolute, with backslashes): the
// parent is the path up to its last separator, and each step up is shorter, so the walk ends at
// the drive or the share, which either exists or fails.
bool make_wide_folders(const std::wstring& path, std::error_code& error) {
    if (::CreateDirectoryW(path.c_str(), nullptr))
        return true;
    DWORD code = ::GetLastError();
    if (code == ERROR_PATH_NOT_FOUND) {
        std::wstring parent = path;
        while (parent.ends_with(L'\\'))
            parent.pop_back();
        const std::size_t cut = parent.rfind(L'\\');
        if (cut != std::wstring::npos && cut > 0) {
            parent.resize(cut);
            if (!make_wide_folders(parent, error))
                return false;
            if (::CreateDirectoryW(path.c_str(), nullptr))
                return true;
            code = ::GetLastError();
        }
    }
    // What is there already is enough when it is a folder.
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return true;
        error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    error = windows_error(code);
    return false;
}

}  // namespace

bool is_folder(const std::string& path) {
    std::error_code error;
    const std::wstring wide = wide_path(path, error);
    if (error)
        return false;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<FolderEntry> list_folder(const std::string& path, std::error_code& error) {
    std::vector<FolderEntry> entries;
    error.clear();
    std::wstring pattern = wide_path(path, error);
    if (error)
        return entries;
    if (!pattern.ends_with(L'\\'))
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // A folder without even "." and "..": the root of an empty drive.
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES)
            error = windows_error(code);
        return entries;
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            continue;
        entries.push_back({utf8_from_utf16(name), folder});
    } while (::FindNextFileW(search, &found));
    const DWORD code = ::GetLastError();
    ::FindClose(search);
    if (code != ERROR_NO_MORE_FILES) {
        error = windows_error(code);
        entries.clear();
    }
    return entries;
}

std::string folded_path(const std::string& path) {
    std::error_code error;
    const std::wstring wide = utf16_from_utf8(path, error);
    if (error || wide.empty() || wide.size() > 0x7FFFFFFF)
        return path;
    // The invariant locale's upper case: the same whatever the user's language settings, as the
    // file system's own table of upper case letters is (no Turkish dotted i).
    const int size = static_cast<int>(wide.size());
    std::wstring upper(wide.size(), L'\0');
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), size, upper.data(),
                        size, nullptr, nullptr, 0) != size)
        return path;
    return utf8_from_utf16(upper);
}

bool make_folders(const std::string& path, std::error_code& error) {
    error.clear();
    const std::wstring wide = wide_path(path, error);
    if (error)
        return false;
    return make_wide_folders(wide, error);
}
