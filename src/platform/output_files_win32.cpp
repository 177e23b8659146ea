// The output file calls on Windows. A descriptor is the C run time's descriptor of a Windows
// handle, so FileOps keeps its int descriptors without a table of its own.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/output_files.h"
#include "platform/windows_path_win32.h"

namespace {

// A temporary file unchanged for this long, and open nowhere, was left behind.
constexpr std::uint64_t kAbandonedAfterSeconds = 10;
// A virus scanner or an indexer may open a file for a moment just after it was written, which
// makes a rename of it fail; it is tried again for about 300 ms before the rename counts as
// failed.
constexpr int kRenameAttempts = 13;
constexpr DWORD kRenameRetryMilliseconds = 25;

HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// The wide path for a call that reports through errno; empty (and errno set) when there is none.
std::wstring wide_or_errno(const std::string& path) {
    std::error_code error;
    std::wstring wide = wide_path(path, error);
    if (error)
        errno = error.category() == std::generic_category() ? error.value() : EINVAL;
    return wide;
}

// A FILETIME as one count of 100 ns ticks.
std::uint64_t filetime_value(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// Whether another program holds the file at path open so that it cannot be replaced: Windows
// refuses such a rename as access denied, which would read as a matter of permissions.
bool held_by_another(const std::wstring& path) {
    const HANDLE handle =
        ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(handle);
    return false;
}

}  // namespace

// Windows has no unnamed files: every document goes through a hidden temporary file, whichever
// kind the caller asked for.
int SystemFileOps::create_unnamed(const std::string& /*directory*/) {
    static_cast<void>(temporaries_);
    return -1;
}
bool SystemFileOps::link(int /*fd*/, const std::string& /*path*/) {
    return false;
}

int SystemFileOps::create(const std::string& path) {
    const std::wstring name = wide_or_errno(path);
    if (name.empty())
        return -1;
    // No sharing: while this writer has the file open nobody else can open it, which is what
    // marks it as in use for the clean-up of other writers.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        set_errno_from(::GetLastError());
        return -1;
    }
    const int fd =
        ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        ::DeleteFileW(name.c_str());
        errno = EMFILE;
    }
    return fd;
}
bool SystemFileOps::write(int fd, const char* data, std::size_t size) {
    const HANDLE handle = handle_of(fd);
    constexpr std::size_t kMaxCall = std::size_t{1} << 30;
    while (size > 0) {
        const auto asked = static_cast<DWORD>(std::min(size, kMaxCall));
        DWORD written = 0;
        if (!::WriteFile(handle, data, asked, &written, nullptr) || written == 0) {
            set_errno_from(::GetLastError());
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}
bool SystemFileOps::sync(int fd) {
    if (::FlushFileBuffers(handle_of(fd)))
        return true;
    set_errno_from(::GetLastError());
    return false;
}
// Closes the descriptor and the handle under it.
bool SystemFileOps::close(int fd) {
    return ::_close(fd) == 0;
}
// Windows has no unnamed files: create_unnamed keeps its answer -1 (and link its false), and
// the document is written under a temporary name.
bool SystemFileOps::rename(const std::string& source, const std::string& target) {
    const std::wstring from = wide_or_errno(source);
    const std::wstring to = wide_or_errno(target);
    if (from.empty() || to.empty())
        return false;
    // Windows refuses to replace a read-only file; Wine and some network file systems do not,
    // so the rule is checked here too.
    // A folder at the target's name is never replaced, and says so as on other systems.
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        errno = EROFS;  // read-only: the reason a Windows user reads
        return false;
    }
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD code = ::GetLastError();
        // Refused for a file in use, or (as Windows also says of one) access denied. A target
        // that is read-only or that another program holds open keeps being refused, and the
        // earlier output stays.
        const bool in_use = code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED ||
                            code == ERROR_LOCK_VIOLATION;
        if (!in_use || attempt == kRenameAttempts) {
            set_errno_from(code == ERROR_ACCESS_DENIED && held_by_another(to)
                               ? ERROR_SHARING_VIOLATION
                               : code);
            return false;
        }
        ::Sleep(kRenameRetryMilliseconds);
    }
}
void SystemFileOps::remove(const std::string& path) {
    const std::wstring name = wide_or_errno(path);
    if (!name.empty())
        ::DeleteFileW(name.c_str());
}
// The directory entry of a rename reaches the disk with the rename (MOVEFILE_WRITE_THROUGH);
// Windows has no flush of a directory.
void SystemFileOps::sync_directory(const std::string& /*directory*/) {}
bool SystemFileOps::remove_if_abandoned(const std::string& path) {
    const std::wstring name = wide_or_errno(path);
    if (name.empty())
        return false;
    // Opened with no sharing, so the open fails while any writer (or anybody else) has the
    // file open; a link is looked at itself, never followed.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | DELETE, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        return code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    constexpr std::uint64_t kTicksPerSecond = 10'000'000;
    if (::GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        filetime_value(now) >=
            filetime_value(info.ftLastWriteTime) + kAbandonedAfterSeconds * kTicksPerSecond) {
        holding_abandoned_file(path);
        // Deleted through the open handle, when it closes: the file held goes, never another
        // that took its name, and nobody can take the file up between the look and the removal.
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    }
    ::CloseHandle(handle);
    return true;
}
// The new file takes the folder's inherited permissions, as the earlier document had them unless
// they were set by hand; a read-only earlier document is never replaced (rename).
void SystemFileOps::take_attributes(int /*fd*/, const std::string& /*target*/) {}
