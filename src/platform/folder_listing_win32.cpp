// Folder listings with the wide Windows calls, through the long-path form of wide_path, so that
// folders deeper than MAX_PATH list as shallow ones do (the C run time's directory calls stop at
// that limit).
#include "platform/folder_listing.h"
#include "platform/wide_text_win32.h"
#include "platform/windows_path_win32.h"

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
