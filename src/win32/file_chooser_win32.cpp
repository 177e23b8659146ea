// The choice of a source file with the system's open-file dialog.
#include "win32/file_chooser_win32.h"

#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

#include "platform/wide_text_win32.h"

namespace {

// The user's Documents folder; empty when the system names none.
std::wstring documents_folder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path)))
        folder = path;
    CoTaskMemFree(path);
    return folder;
}

// The absolute form of the directory the dialog opens in; empty (no earlier choice): the user's
// Documents folder, else the current directory.
std::wstring initial_directory(const std::string& directory) {
    if (directory.empty()) {
        std::wstring documents = documents_folder();
        if (!documents.empty())
            return documents;
    }
    const std::wstring given = utf16_from_utf8(directory.empty() ? "." : directory);
    const DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return given;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(given.c_str(), length, full.data(), nullptr);
    full.resize(written);
    return full;
}

}  // namespace

int Win32FileChooser::choose_source_file(std::string& directory, std::string& file_name,
                                         const FileFilter& filter,
                                         std::string_view default_extension,
                                         std::string_view title) {
    if (choice_busy_)
        return 0;
    choice_busy_ = true;
    const HWND had_focus = GetFocus();

    // Description and pattern of each filter, each ended by a zero, and a final zero: the
    // command's filter (the first, chosen), then every file.
    std::wstring filter_text;
    for (const FileFilter& shown : {filter, kAllFilesFilter}) {
        filter_text += utf16_from_utf8(shown.description);
        filter_text.push_back(L'\0');
        filter_text += utf16_from_utf8(shown.pattern);
        filter_text.push_back(L'\0');
    }
    const std::wstring initial_dir = initial_directory(directory);
    const std::wstring title_text = utf16_from_utf8(title);
    const std::wstring extension = utf16_from_utf8(default_extension);
    // Room for the long paths the wide calls can reach.
    std::vector<wchar_t> file_buffer(32768, L'\0');
    const std::wstring initial_name = utf16_from_utf8(file_name);
    initial_name.copy(file_buffer.data(), file_buffer.size() - 1);

    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner_;
    request.lpstrFilter = filter_text.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = file_buffer.data();
    request.nMaxFile = static_cast<DWORD>(file_buffer.size());
    request.lpstrInitialDir = initial_dir.c_str();
    request.lpstrTitle = title_text.c_str();
    request.lpstrDefExt = extension.c_str();
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;

    int result = 0;
    if (GetOpenFileNameW(&request)) {
        // The name starts at the offset the dialog reports; what stands before it is the
        // directory with its trailing separator.
        const std::wstring_view chosen(file_buffer.data());
        const std::size_t offset = request.nFileOffset;
        if (offset > 0 && offset < chosen.size()) {
            file_name = utf8_from_utf16(chosen.substr(offset));
            directory = utf8_from_utf16(chosen.substr(0, offset));
            result = 1;
        }
    }

    if (had_focus != nullptr)
        SetFocus(had_focus);
    choice_busy_ = false;
    return result;
}
