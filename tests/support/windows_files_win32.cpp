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

HeldOpen::HeldOpen(const std::string& path)
    : handle_(::CreateFileW(path_of(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

bool HeldOpen::is_open() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

void HeldOpen::release() {
    if (handle_ != INVALID_HANDLE_VALUE)
        ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

bool set_read_only(const std::string& path, bool read_only) {
    return ::SetFileAttributesW(path_of(path).c_str(),
                                read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != 0;
}

bool held_open(const std::string& path) {
    const HANDLE handle =
        ::CreateFileW(path_of(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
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
    time.QuadPart -= 3600ull * 10'000'000;  // in 100 ns ticks
    const FILETIME written{time.LowPart, time.HighPart};
    return ::SetFileTime(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), nullptr, nullptr,
                         &written) != 0;
}

}  // namespace test_support
