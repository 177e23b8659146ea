// Running a program with CreateProcessW, its standard output and error into files.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>

#include "support/files.h"
#include "support/run_program.h"

namespace test_support {

namespace {

// One argument of a command line, quoted so that the program's start-up code splits the line
// back into exactly this argument: backslashes are doubled only before a quote.
std::wstring quoted(const std::wstring& argument) {
    // An empty argument takes the quoted path too: left bare, it would vanish from the command
    // line and shift the arguments after it.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n held backslashes become 2n + 1: each one doubled, and one more to
        // escape the quote, so a\"b is written a\\\"b. Before another character they go out as
        // counted.
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text.push_back(c);
    }
    text.append(2 * backslashes, L'\\');
    text.push_back(L'"');
    return text;
}

// A file that the program inherits as one of its standard streams.
HANDLE inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    // The TRUE here marks the handle as inheritable. CreateProcessW hands down only handles marked
    // so, and only when its own inherit argument is TRUE.
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments) {
    TempDir capture;
    const std::string out_path = capture.file("stdout");
    const std::string err_path = capture.file("stderr");
    const std::filesystem::path executable = std::filesystem::absolute(path_of(program));
    // The first word of the line becomes the program's own argv[0], so it is quoted like the
    // arguments.
    std::wstring command_line = quoted(executable.wstring());
    for (const std::string& argument : arguments)
        command_line += L" " + quoted(path_of(argument).wstring());

    const HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = inheritable(path_of(out_path), GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = inheritable(path_of(err_path), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    ProgramRun result;
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    // If an output file could not be opened or the program does not start, status keeps its -1.
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        ::CreateProcessW(executable.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                         nullptr, nullptr, &startup, &process)) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        // The exit code is unsigned; one above the int range, such as 0xC0000005 for an access
        // violation, comes out as a negative status.
        if (::GetExitCodeProcess(process.hProcess, &code))
            result.status = static_cast<int>(code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null. The handles are closed
    // before the captured files are read back.
    for (const HANDLE handle : {in, out, err}) {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

}  // namespace test_support
