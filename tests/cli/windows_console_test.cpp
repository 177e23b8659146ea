// yorl-convert in a console of its own, as Explorer starts it for a double-click.
#include <gtest/gtest.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "support/files.h"

TEST(yorl_convert_console, started_alone_in_a_new_console_without_arguments_it_waits_for_a_key) {
    // A console made for the tool alone, as for a double-click: it shows its help there and
    // waits, where with a console it shares (or none) it ends at once with a usage error.
    // Wine makes a working console only where it has a display (scripts/test-windows-dialog
    // runs this test on a virtual one).
    const bool wine =
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (wine && ::GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0)
        GTEST_SKIP() << "Wine without a display makes no working console";
    std::wstring command_line = L"\"" + test_support::path_of(YORL_CONVERT_PATH).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE,
                                 CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &process));
    const DWORD waited = ::WaitForSingleObject(process.hProcess, 3000);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    if (waited == WAIT_TIMEOUT)
        ::TerminateProcess(process.hProcess, 0);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    EXPECT_EQ(waited, static_cast<DWORD>(WAIT_TIMEOUT)) << "ended with status " << status;
}
