// UTF-8 paths to the wide paths of the Windows file calls, and Windows errors to std::errc.
#include "platform/windows_path_win32.h"

#include <cerrno>
#include <utility>

#include "platform/wide_text_win32.h"

// Turns a UTF-8 path into one the wide file calls accept, and Windows error codes into portable
// ones. A path is decoded strictly, checked, made absolute and given the long-path prefix only
// when its length calls for it; each failure returns an empty string with error set. Failures of
// the system call go through the same code table that callers use for their own, and the errno
// setter builds on that table too.
std::wstring wide_path(const std::string& path, std::error_code& error) {
    const std::wstring wide = utf16_from_utf8(path, error);
    // The converter reports a length beyond int as value_too_large; for a path that is renamed to
    // the error file calls give.
    if (error == std::errc::value_too_large)
        error = std::make_error_code(std::errc::filename_too_long);
    if (error)
        return {};
    // An embedded NUL would end the string early at c_str(), so "a\0b" would silently name "a"; it
    // is refused, as is an empty path.
    if (wide.empty() || wide.find(L'\0') != std::wstring::npos) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return {};
    }
    if (wide.starts_with(LR"(\\?\)"))
        return wide;  // already in the long form, taken as it is

    // The absolute form: separators become '\', "." and ".." are resolved, and a relative path
    // is taken from the current directory. Only that form can carry the long-path prefix.
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        error = windows_error(::GetLastError());
        return {};
    }
    // With a zero-size buffer the call returns the length including the terminating NUL; on
    // success with a buffer it returns the length without it.
    std::wstring full(needed, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    // A result of needed or more means the path outgrew the buffer between the two calls, as when
    // another thread changes the current directory. No last error is set then, so a code is
    // supplied.
    if (written == 0 || written >= needed) {
        error = windows_error(written == 0 ? ::GetLastError() : ERROR_BAD_PATHNAME);
        return {};
    }
    // Drops the terminator's place, which would otherwise count in the length test: 247 characters
    // stay plain, 248 (260 - 12) take the prefix.
    full.resize(written);
    // Directories are limited to MAX_PATH less room for an 8.3 name; a longer path needs the
    // prefix that turns the limit off.
    if (full.size() < MAX_PATH - 12)
        return full;
    // A network path trades its two leading backslashes for the prefix: \\server\share becomes
    // \\?\UNC\server\share.
    if (full.starts_with(LR"(\\)"))
        return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

std::error_code windows_error(DWORD code) {
    std::errc meaning;
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_UNIT:
            meaning = std::errc::no_such_file_or_directory;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_NETWORK_ACCESS_DENIED:
        case ERROR_CANNOT_MAKE:
            meaning = std::errc::permission_denied;
            break;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_BUSY:
        case ERROR_PIPE_BUSY:
            meaning = std::errc::device_or_resource_busy;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            meaning = std::errc::file_exists;
            break;
        case ERROR_DIRECTORY:
            meaning = std::errc::not_a_directory;
            break;
        case ERROR_DIR_NOT_EMPTY:
            meaning = std::errc::directory_not_empty;
            break;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_PARAMETER:
            meaning = std::errc::invalid_argument;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            meaning = std::errc::filename_too_long;
            break;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            meaning = std::errc::not_enough_memory;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            meaning = std::errc::no_space_on_device;
            break;
        case ERROR_WRITE_PROTECT:
            meaning = std::errc::read_only_file_system;
            break;
        case ERROR_TOO_MANY_OPEN_FILES:
            meaning = std::errc::too_many_files_open;
            break;
        case ERROR_INVALID_HANDLE:
            meaning = std::errc::bad_file_descriptor;
            break;
        case ERROR_NOT_SAME_DEVICE:
            meaning = std::errc::cross_device_link;
            break;
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_CRC:
            meaning = std::errc::io_error;
            break;
        default:
            // Unlisted codes keep their number, so message() still gives the system's own text.
            return {static_cast<int>(code), std::system_category()};
    }
    return std::make_error_code(meaning);
}

void set_errno_from(DWORD code) {
    const std::error_code error = windows_error(code);
    // Only generic-category values are errno numbers; a raw Windows code would be misread as an
    // unrelated errno, so it becomes EIO.
    errno = error.category() == std::generic_category() ? error.value() : EIO;
}
