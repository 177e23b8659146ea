// Source files on the Windows file calls.
#include <algorithm>
#include <climits>

#include "platform/source_file.h"
#include "platform/windows_path_win32.h"

namespace {

class WindowsSourceFile : public SourceFile {
  public:
    WindowsSourceFile(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}
    ~WindowsSourceFile() override { ::CloseHandle(handle_); }
    WindowsSourceFile(const WindowsSourceFile&) = delete;
    WindowsSourceFile& operator=(const WindowsSourceFile&) = delete;

    std::uint64_t size() const override { return size_; }

    std::size_t read(std::uint8_t* dest, std::size_t count) override {
        // One call reads at most a DWORD's worth; a large read takes several.
        constexpr std::size_t kMaxCall = std::size_t{1} << 30;
        std::size_t done = 0;
        while (done < count) {
            const auto asked = static_cast<DWORD>(std::min(count - done, kMaxCall));
            DWORD got = 0;
            if (!::ReadFile(handle_, dest + done, asked, &got, nullptr) || got == 0) {
                break;  // an error, or the file became shorter while it was read
            }
            done += got;
        }
        return done;
    }

    bool seek(std::uint64_t offset) override {
        if (offset > static_cast<std::uint64_t>(LLONG_MAX))
            return false;
        LARGE_INTEGER to;
        to.QuadPart = static_cast<LONGLONG>(offset);
        return ::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != 0;
    }

  private:
    HANDLE handle_;
    std::uint64_t size_;
};

// Whether path names a directory, for the reason of a refused open.
bool is_directory(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::unique_ptr<SourceFile> open_source_file(const std::string& path, std::error_code& error) {
    const std::wstring name = wide_path(path, error);
    if (error)
        return nullptr;
    // Others may go on reading, writing, renaming or deleting the file while it is read, as on
    // other systems: a reader never stands in a writer's way. A directory opens too (with backup
    // semantics), so that it is told apart below instead of failing as access denied.
    const HANDLE handle = ::CreateFileW(
        name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        error = code == ERROR_ACCESS_DENIED && is_directory(name)
                    ? std::make_error_code(std::errc::is_a_directory)
                    : windows_error(code);
        return nullptr;
    }
    // A pipe, a console or another device has no length (and could have no end).
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        error = std::make_error_code(std::errc::invalid_argument);
    } else if (!::GetFileInformationByHandle(handle, &info)) {
        error = windows_error(::GetLastError());
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = std::make_error_code(std::errc::is_a_directory);
    }
    if (error) {
        ::CloseHandle(handle);
        return nullptr;
    }
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    try {
        return std::make_unique<WindowsSourceFile>(handle, size);
    } catch (...) {
        ::CloseHandle(handle);
        throw;
    }
}
