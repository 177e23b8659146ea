// The Windows programs' resources as Windows reads them: version information, icon, and the
// command-line tool's manifest.
#include <gtest/gtest.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "support/files.h"

namespace {

// One text of a program's version information (English, Unicode), or nothing.
std::optional<std::wstring> version_text(const std::string& program, const wchar_t* name) {
    const std::wstring path = test_support::path_of(program).wstring();
    DWORD ignored = 0;
    // The size is asked for first because the caller supplies the buffer; 0 means the call failed,
    // as for a program without version information.
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<char> info(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, info.data()))
        return std::nullopt;
    void* value = nullptr;
    UINT length = 0;
    // 0409 is the language (US English) and 04B0 the code page (1200, Unicode) of the string
    // table, so "ProductName" is looked up as \StringFileInfo\040904B0\ProductName. Texts stored
    // under another pair are not found.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!::VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0)
        return std::nullopt;
    // The value points into info, so the text is copied, up to its terminating null, before the
    // buffer goes.
    return std::wstring(static_cast<const wchar_t*>(value));
}

// A resource of a program, read as data, or nothing.
std::optional<std::string> resource(const std::string& program, const wchar_t* type,
                                    const wchar_t* name) {
    // Mapped as data, the program is not run and its imports are not resolved.
    const HMODULE module =
        ::LoadLibraryExW(test_support::path_of(program).c_str(), nullptr,
                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr)
        return std::nullopt;
    std::optional<std::string> bytes;
    // FindResourceW takes the name before the type, the reverse of this function's parameters.
    if (const HRSRC found = ::FindResourceW(module, name, type)) {
        const HGLOBAL loaded = ::LoadResource(module, found);
        const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
        // The bytes must be copied before FreeLibrary unmaps them, and with their size, since a
        // resource need not end in a null.
        if (data != nullptr)
            bytes.emplace(static_cast<const char*>(data), ::SizeofResource(module, found));
    }
    ::FreeLibrary(module);
    return bytes;
}

struct Program {
    const char* path;
    const wchar_t* description;
};

const Program kPrograms[] = {
    {YORL_CONVERT_PATH, L"YORL Map/Scenario Converter command-line tool"},
#ifdef YORL_CONVERTER_PATH
    {YORL_CONVERTER_PATH, L"YORL Map/Scenario Converter"},
#endif
};

}  // namespace

TEST(windows_resources, both_programs_carry_version_information_and_the_icon) {
    // Without YORL_CONVERTER_PATH the table holds one program, and the test fails here instead of
    // passing with the dialog unchecked.
    ASSERT_EQ(std::size(kPrograms), 2u) << "the dialog is not built here";
    const std::wstring version = YORL_VERSION_WIDE;
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.path);
        EXPECT_EQ(version_text(program.path, L"ProductName"), L"YORL Map/Scenario Converter");
        EXPECT_EQ(version_text(program.path, L"ProductVersion"), version);
        EXPECT_EQ(version_text(program.path, L"FileVersion"), version);
        EXPECT_EQ(version_text(program.path, L"FileDescription"), program.description);
        // Only the icon group's presence is checked, not its images.
        EXPECT_TRUE(resource(program.path, MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(101)))
            << "no icon";  // 14: RT_GROUP_ICON
    }
}

TEST(windows_resources, the_tool_is_long_path_aware_in_utf8_as_the_invoker) {
    const std::optional<std::string> manifest =
        resource(YORL_CONVERT_PATH, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));  // RT_MANIFEST
    // The loop dereferences the manifest, so a missing one must end the test here.
    ASSERT_TRUE(manifest);
    // Starting at ">" lets the opening tag carry any attributes, but white space around the value
    // would not match.
    for (const char* setting : {">UTF-8</activeCodePage>", ">true</longPathAware>",
                                "requestedExecutionLevel level=\"asInvoker\""}) {
        EXPECT_NE(manifest->find(setting), std::string::npos) << setting;
    }
}
