// Windows file states for tests, with the wide file calls.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>

#include "support/files.h"
#include "support/windows_files.h"

namespace test_support {

// Puts files into states that only Windows sharing and attributes produce, and handles paths past
// the usual length limit. The two holder classes open an existing file in their constructor and
// differ only in the share mode, which decides what later opens are refused; the handle lives
// until release. A failed open does not throw, so a test must ask is_open first. The long-path
// functions pass their path through one conversion before calling Windows.
HeldOpen::HeldOpen(const std::string& path)
    : handle_(::CreateFileW(path_of(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

bool HeldOpen::is_open() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

void HeldOpen::release() {
    if (handle_ != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle_);
    // Marks the handle as gone, so a second release, such as the destructor's after an explicit
    // one, closes nothing.
    handle_ = INVALID_HANDLE_VALUE;
}

bool set_read_only(const std::string& path, bool read_only) {
    return ::SetFileAttributesW(path_of(path).c_str(),
                                read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != 0;
}

bool held_open(const std::string& path) {
    const HANDLE handle =
        ::CreateFileW(path_of(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Only a sharing violation counts as held; a missing file, for example, also fails to open but
    // gives false.
    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(handle);
    return false;
}

bool age_open_file(int fd) {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time;
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    // One hour is 36,000,000,000 ticks, more than 32 bits hold, so both halves are joined and the
    // subtraction borrows across them.
    time.QuadPart -= 3600ull * 10'000'000;  // in 100 ns ticks
    const FILETIME written{time.LowPart, time.HighPart};
    return ::SetFileTime(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), nullptr, nullptr,
                         &written) != 0;
}

HeldExclusively::HeldExclusively(const std::string& path)
    : handle_(::CreateFileW(path_of(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}

bool HeldExclusively::is_open() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

void HeldExclusively::release() {
    if (handle_ != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

namespace {

// The long-path form of an absolute path: the prefix, and backslashes only.
std::wstring long_form(const std::string& path) {
    std::wstring wide = path_of(path).wstring();
    // The prefix turns off Windows' own path clean-up, so forward slashes must be replaced here:
    // C:/a/b becomes \\?\C:\a\b.
    for (wchar_t& c : wide) {
        if (c == L'/')
            c = L'\\';
    }
    return LR"(\\?\)" + wide;
}

bool remove_tree(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // A read-only file cannot be deleted, so its attributes are reset first.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        return ::DeleteFileW(path.c_str()) != 0;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    bool all = true;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // The recursive call stands before "&& all", so one failure does not stop the
            // remaining entries from being removed.
            if (name != L"." && name != L"..")
                all = remove_tree(path + L"\\" + name) && all;
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    return ::RemoveDirectoryW(path.c_str()) != 0 && all;
}

}  // namespace

// Makes only the last folder of path: its parent must exist, and a folder already there gives
// false.
bool make_folder_long(const std::string& path) {
    return ::CreateDirectoryW(long_form(path).c_str(), nullptr) != 0;
}

bool write_file_long(const std::string& path, const std::string& bytes) {
    const HANDLE file = ::CreateFileW(long_form(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A write that stores fewer bytes than asked also counts as failed.
    const bool ok =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
        written == bytes.size();
    ::CloseHandle(file);
    return ok;
}

std::optional<std::string> read_file_long(const std::string& path) {
    const HANDLE file = ::CreateFileW(long_form(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, so an empty file yields an empty
    // string, not nullopt.
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    ::CloseHandle(file);
    return bytes;
}

bool remove_tree_long(const std::string& path) {
    return remove_tree(long_form(path));
}

}  // namespace test_support
