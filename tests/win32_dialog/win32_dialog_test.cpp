// The Windows converter dialog as the user meets it: caption, greeting and the controls where the
// template puts them, its taskbar button, the Tab key's order, the open-file dialog and the warning
// boxes over it, each button converting a bundled example, the keys, and Ignore All on the warning
// boxes of a damaged file.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialog/dialog_core.h"
#include "dialog/dialog_table.h"
#include "dialog/reader_boxes.h"
#include "platform/wide_text_win32.h"
#include "support/dialog_kit.h"
#include "support/files.h"
#include "support/real_converter_commands.h"
#include "support/recording_sink.h"
#include "support/tally.h"
#include "support/windows_files.h"
#include "win32/converter_dialog_win32.h"
#include "win32/explorer_handoff_win32.h"
#include "win32/file_chooser_win32.h"
#include "win32/map_window_win32.h"
#include "win32/message_boxes_win32.h"

using test_support::ExamplesFolder;
using test_support::file_exists;
using test_support::read_file;
using test_support::RealConverterCommands;
using test_support::RecordingSink;
using test_support::ScriptedChooser;
using test_support::TempDir;
using test_support::write_file;

namespace {

std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

std::string narrow(const std::wstring& text) {
    return utf8_from_utf16(text);
}

// The text of a control of another program's window, which GetWindowTextW does not ask for.
std::string text_of_other_programs(HWND control) {
    const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return narrow(text);
}

// Waits up to ten seconds for condition.
bool wait_for(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void click(HWND button) {
    PostMessageW(button, BM_CLICK, 0, 0);
}

// Waits until the dialog's thread has handled the messages posted to it so far, and those their
// handling posted in turn (the characters of a key): a selection posted to the report box after
// them shows once they are handled. Returns false if the dialog has gone meanwhile.
bool handled_so_far(HWND dialog) {
    const HWND report_box = GetDlgItem(dialog, ID_REPORT_BOX);
    for (int round = 0; round < 2; ++round) {
        SendMessageW(report_box, EM_SETSEL, 0, 0);
        PostMessageW(report_box, EM_SETSEL, 0, 1);
        const bool handled = wait_for([&] {
            DWORD start = 0;
            DWORD end = 0;
            SendMessageW(report_box, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                         reinterpret_cast<LPARAM>(&end));
            return !IsWindow(report_box) || (start == 0 && end == 1);
        });
        if (!handled || !IsWindow(report_box))
            return false;
    }
    return true;
}

// The text the report box shows for a report.
std::wstring shown(std::string_view report) {
    return utf16_from_utf8(with_line_breaks(display_utf8(report), "\r\n"));
}

// Runs the dialog on this thread while steps drives it from another; the dialog is ended with
// Cancel should the steps leave it open. started, when given, is called with the dialog's window
// on this thread as the program does once the dialog shows. Returns the dialog's result.
INT_PTR run_dialog(FileChooser& chooser, ConverterCommands& commands,
                   const std::function<void(HWND)>& steps,
                   const std::function<void(HWND)>& started = {},
                   const DialogBatch::Convert& batch_convert = {}) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const HWND owner = create_owner_window(instance);
    std::atomic<HWND> dialog{nullptr};
    std::thread driver([&] {
        if (!wait_for([&] { return dialog.load() != nullptr; })) {
            ADD_FAILURE() << "the dialog did not start";
            return;
        }
        steps(dialog.load());
        if (IsWindow(dialog.load()))
            PostMessageW(dialog.load(), WM_COMMAND, ID_CANCEL, 0);
    });
    const INT_PTR result = run_converter_dialog(
        instance, owner, chooser, commands,
        [&](HWND d) {
            if (started)
                started(d);
            dialog = d;
        },
        batch_convert);
    driver.join();
    DestroyWindow(owner);
    return result;
}

// A control's place in the dialog's client area, in pixels.
RECT place_of(HWND dialog, HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string class_of(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return narrow(name);
}

std::string source_file(const char* name) {
    // A path of the host as Wine shows it: the root of the host is drive Z.
    std::string path = std::string(YORL_SOURCE_DIR) + "/examples/" + name;
    return path.front() == '/' ? "Z:" + path : path;
}

}  // namespace

TEST(win32_dialog, starts_with_the_caption_the_greeting_and_the_controls_of_the_table) {
    ScriptedChooser chooser;
    RecordingSink sink;
    RealConverterCommands commands(sink);
    const INT_PTR result = run_dialog(chooser, commands, [](HWND dialog) {
        EXPECT_EQ(narrow(text_of(dialog)), kDialogCaption);
        const HWND report_box = GetDlgItem(dialog, ID_REPORT_BOX);
        ASSERT_NE(report_box, nullptr);
        EXPECT_EQ(text_of(report_box), shown(kGreeting));
        EXPECT_EQ(SendMessageW(report_box, EM_GETLINECOUNT, 0, 0), 4);
        const LONG_PTR edit_style = GetWindowLongPtrW(report_box, GWL_STYLE);
        for (LONG_PTR style : {ES_MULTILINE, ES_READONLY, ES_AUTOVSCROLL, ES_AUTOHSCROLL,
                               WS_VSCROLL, WS_HSCROLL, WS_TABSTOP}) {
            EXPECT_EQ(edit_style & style, style) << std::hex << style;
        }
        // The border: the dialog manager draws an edit box's plain border as a sunken edge.
        const LONG_PTR edit_ex_style = GetWindowLongPtrW(report_box, GWL_EXSTYLE);
        EXPECT_TRUE((edit_style & WS_BORDER) != 0 || (edit_ex_style & WS_EX_CLIENTEDGE) != 0);
        EXPECT_NE(edit_ex_style & WS_EX_STATICEDGE, 0);
        EXPECT_NE(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0), 0);
        // Owned by the hidden owner window, it has a taskbar button only with this style.
        EXPECT_NE(GetWindow(dialog, GW_OWNER), nullptr);
        EXPECT_NE(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);

        // The dialog's size and every control's place, from the table's dialog units.
        RECT size{0, 0, kDialogWidthUnits, kDialogHeightUnits};
        MapDialogRect(dialog, &size);
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);
        for (const DialogControl& control : kDialogControls) {
            SCOPED_TRACE(control.id);
            const HWND child = GetDlgItem(dialog, control.id);
            ASSERT_NE(child, nullptr);
            // Place and size each turn into pixels on their own, as the dialog manager does.
            const DialogRect units = control_place(control);
            RECT expected{units.x, units.y, units.width, units.height};
            MapDialogRect(dialog, &expected);
            const RECT place = place_of(dialog, child);
            EXPECT_EQ(place.left, expected.left);
            EXPECT_EQ(place.top, expected.top);
            EXPECT_EQ(place.right - place.left, expected.right);
            EXPECT_EQ(place.bottom - place.top, expected.bottom);
            if (control.id == ID_REPORT_BOX) {
                EXPECT_EQ(class_of(child), "Edit");
            } else {
                EXPECT_EQ(class_of(child), "Button");
                EXPECT_EQ(narrow(text_of(child)), control.text);
            }
        }
        std::size_t children = 0;
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            ++children;
        }
        EXPECT_EQ(children, kDialogControls.size()) << "no control beyond the table's";
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(chooser.calls.empty());
}

TEST(win32_dialog, each_button_converts_a_bundled_example_and_shows_its_report) {
    const struct {
        int id;
        const char* example;
        const char* output;
    } cases[] = {
        {ID_KOLT_MAP, "island.kol", "island_YORL"},
        {ID_VARN_MAP, "continent.map", "continent_YORL"},
        {ID_KOLT_SCENARIO, "conquest.kos", "conquest_YORL_SCN"},
        {ID_VARN_SCENARIO, "invasion.scn", "invasion_YORL_SCN"},
        {ID_KOLT_MAP_FROM_SCENARIO, "conquest.kos", "conquest_YORL_SCN_M"},
        {ID_VARN_MAP_FROM_SCENARIO, "invasion.scn", "invasion_YORL_SCN_M"},
    };
    ExamplesFolder dir;
    ExamplesFolder alone;
    ScriptedChooser chooser;
    std::vector<std::string> reports;
    for (const auto& c : cases) {
        chooser.answers.push_back(dir.file(c.example));
        // The report and the document the conversion gives on its own.
        ReportText report;
        RecordingSink sink;
        RealConverterCommands on_its_own(sink);
        on_its_own.convert(dialog_command(c.id)->conversion, dir.file(c.example), report);
        reports.push_back(report.str());
        on_its_own.convert(dialog_command(c.id)->conversion, alone.file(c.example), report);
        // Emptied, so that only the dialog's own conversion can fill it again.
        write_file(dir.file(c.output), "");
    }

    RecordingSink sink;
    RealConverterCommands commands(sink);
    run_dialog(chooser, commands, [&](HWND dialog) {
        std::string caption(kDialogCaption);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].example);
            click(GetDlgItem(dialog, cases[i].id));
            const HWND report_box = GetDlgItem(dialog, ID_REPORT_BOX);
            EXPECT_TRUE(wait_for([&] { return text_of(report_box) == shown(reports[i]); }))
                << narrow(text_of(report_box));
            if (dialog_command(cases[i].id)->caption_shows_file)
                caption = cases[i].example;
            EXPECT_EQ(narrow(text_of(dialog)), caption);
        }
    });
    ASSERT_EQ(chooser.calls.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(chooser.calls[i].title, dialog_command(cases[i].id)->title);
        EXPECT_EQ(read_file(dir.file(cases[i].output)), read_file(alone.file(cases[i].output)))
            << cases[i].output;
    }
}

// After each conversion the map window, owned by the dialog and beside it, shows the document's
// name; the next conversion replaces it, a closed window comes back with it.
TEST(win32_dialog, the_map_window_shows_each_converted_map_with_its_document_name) {
    ExamplesFolder dir;
    ScriptedChooser chooser;
    chooser.answers = {dir.file("island.kol"), dir.file("conquest.kos"), dir.file("island.kol"),
                       dir.file("missing.kol")};
    RecordingSink sink;
    RealConverterCommands commands(sink);
    Win32MapWindow map_window(GetModuleHandleW(nullptr));
    commands.show_maps_in(&map_window);
    const auto shown_map = [](const char* caption) {
        HWND found = nullptr;
        const bool shown = wait_for([&] {
            found = FindWindowW(kMapWindowClass, nullptr);
            return found != nullptr && IsWindowVisible(found) && narrow(text_of(found)) == caption;
        });
        EXPECT_TRUE(shown) << caption;
        return found;
    };
    run_dialog(
        chooser, commands,
        [&](HWND dialog) {
            EXPECT_EQ(FindWindowW(kMapWindowClass, nullptr), nullptr);
            // The dialog's place before the map window first opens.
            RECT dialog_rect;
            RECT dialog_report;
            GetWindowRect(dialog, &dialog_rect);
            GetWindowRect(GetDlgItem(dialog, ID_REPORT_BOX), &dialog_report);
            click(GetDlgItem(dialog, ID_KOLT_MAP));
            const HWND first = shown_map("island_YORL");
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(GetWindow(first, GW_OWNER), dialog);
            // Where map_window_place puts it: beside the dialog where the screen has room, its
            // usual size inside the screen where it has not.
            RECT map_rect;
            RECT moved_rect;
            RECT report_rect;
            RECT work;
            GetWindowRect(first, &map_rect);
            GetWindowRect(dialog, &moved_rect);
            GetWindowRect(GetDlgItem(dialog, ID_REPORT_BOX), &report_rect);
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
            const MapWindowPlace place =
                map_window_place(screen_rect(dialog_rect), static_cast<int>(dialog_report.bottom),
                                 screen_rect(work));
            EXPECT_EQ(screen_rect(map_rect), place.map);
            // The dialog where the rule put it, the report box uncovered.
            EXPECT_EQ(screen_rect(moved_rect), place.dialog);
            RECT common;
            EXPECT_FALSE(IntersectRect(&common, &map_rect, &report_rect));
            EXPECT_TRUE(map_rect.left >= work.left && map_rect.right <= work.right);
            click(GetDlgItem(dialog, ID_KOLT_SCENARIO));
            EXPECT_EQ(shown_map("conquest_YORL_SCN"), first);
            PostMessageW(first, WM_CLOSE, 0, 0);
            EXPECT_TRUE(wait_for([&] { return !IsWindowVisible(first); }));
            click(GetDlgItem(dialog, ID_KOLT_MAP));
            EXPECT_EQ(shown_map("island_YORL"), first);
            // A conversion that fails clears it to a line that says why.
            click(GetDlgItem(dialog, ID_KOLT_MAP));
            EXPECT_EQ(shown_map("No picture"), first);
        },
        [&](HWND dialog) { map_window.belong_to(dialog); });
}

// A legend taller than the window scrolls (a scroll bar beside it, the wheel), so that every
// entry can be read on a small screen; one that fits needs no scroll bar.
TEST(win32_dialog, the_map_windows_legend_scrolls_when_it_is_taller_than_the_window) {
    Win32MapWindow map_window(GetModuleHandleW(nullptr));
    MapPicture map;
    map.document_name = "tall_YORL";
    map.picture.width = 2;
    map.picture.height = 2;
    map.picture.rgb.assign(12, 0x80);
    for (int i = 0; i < 30; ++i)
        map.legend.push_back(
            {Rgb{0, 0, static_cast<std::uint8_t>(i)}, "entry " + std::to_string(i)});
    map_window.show_map(map);
    const HWND window = map_window.window();
    ASSERT_NE(window, nullptr);
    const auto scroll = [&] {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(window, SB_VERT, &info);
        return info;
    };
    SetWindowPos(window, nullptr, 0, 0, 500, 240, SWP_NOMOVE | SWP_NOZORDER);
    SCROLLINFO info = scroll();
    EXPECT_GT(info.nMax + 1, static_cast<int>(info.nPage)) << "30 entries do not fit";
    EXPECT_EQ(info.nPos, 0);
    SendMessageW(window, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_GT(scroll().nPos, 0);
    SendMessageW(window, WM_VSCROLL, SB_BOTTOM, 0);
    info = scroll();
    EXPECT_EQ(info.nPos, info.nMax + 1 - static_cast<int>(info.nPage)) << "the last entry shows";
    SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_LT(scroll().nPos, info.nPos);
    // Tall enough for the whole legend: nothing to scroll, from the top.
    SetWindowPos(window, nullptr, 0, 0, 500, 700, SWP_NOMOVE | SWP_NOZORDER);
    info = scroll();
    EXPECT_EQ(info.nPos, 0);
    EXPECT_LE(info.nMax + 1, static_cast<int>(info.nPage));
}

TEST(win32_dialog, a_failed_conversion_says_why_after_its_report) {
    TempDir dir;
    write_file(dir.file("island.kol"), read_file(source_file("island.kol")));
    // A source another program holds open sharing nothing, and a read-only earlier document:
    // Windows' own words, never the C library's.
    write_file(dir.file("held.kol"), read_file(source_file("island.kol")));
    test_support::HeldExclusively editor(dir.file("held.kol"));
    ASSERT_TRUE(editor.is_open());
    write_file(dir.file("kept.kol"), read_file(source_file("island.kol")));
    write_file(dir.file("kept_YORL"), "earlier document");
    ASSERT_TRUE(test_support::set_read_only(dir.file("kept_YORL"), true));
    const struct {
        int id;
        std::string path;
    } cases[] = {
        // The wrong button.
        {ID_VARN_MAP, dir.file("island.kol")},
        {ID_KOLT_MAP, dir.file("missing.kol")},
        {ID_KOLT_MAP, dir.file("held.kol")},
        {ID_KOLT_MAP, dir.file("kept.kol")},
    };
    ScriptedChooser chooser;
    // What the dialog core makes of each conversion's outcome, the reason on its own line (the
    // tool's tests hold Windows' words for the reasons, the core's tests the box's layout).
    std::vector<std::string> boxes;
    for (const auto& c : cases) {
        chooser.answers.push_back(c.path);
        const Conversion conversion = dialog_command(c.id)->conversion;
        ReportText report;
        RecordingSink sink;
        const ConversionOutcome outcome =
            RealConverterCommands(sink).convert(conversion, c.path, report);
        EXPECT_NE(outcome.status, ConversionStatus::converted) << c.path;
        boxes.push_back(report_box_text(report.str(), outcome, conversion));
    }
    RecordingSink sink;
    RealConverterCommands commands(sink);
    run_dialog(chooser, commands, [&](HWND dialog) {
        const HWND report_box = GetDlgItem(dialog, ID_REPORT_BOX);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(boxes[i]);
            click(GetDlgItem(dialog, cases[i].id));
            EXPECT_TRUE(wait_for([&] { return text_of(report_box) == shown(boxes[i]); }))
                << narrow(text_of(report_box));
        }
    });
    EXPECT_EQ(chooser.calls.size(), std::size(cases));
    editor.release();
    EXPECT_EQ(read_file(dir.file("kept_YORL")), "earlier document");
    test_support::set_read_only(dir.file("kept_YORL"), false);
}

TEST(win32_dialog, escape_and_the_close_box_end_it_with_zero_and_enter_does_nothing) {
    const struct {
        const char* how;
        std::function<void(HWND)> end;
    } cases[] = {
        {"escape on a button",
         [](HWND dialog) {
             PostMessageW(GetDlgItem(dialog, ID_VARN_MAP), WM_KEYDOWN, VK_ESCAPE, 0);
         }},
        {"escape on the report box",
         [](HWND dialog) {
             PostMessageW(GetDlgItem(dialog, ID_REPORT_BOX), WM_KEYDOWN, VK_ESCAPE, 0);
         }},
        {"close box", [](HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ScriptedChooser chooser;
        chooser.answers = {"C:\\maps\\never.kol"};
        RecordingSink sink;
        RealConverterCommands commands(sink);
        bool ended = false;
        const INT_PTR result = run_dialog(chooser, commands, [&](HWND dialog) {
            for (int id : {int{ID_KOLT_MAP}, int{ID_REPORT_BOX}})
                PostMessageW(GetDlgItem(dialog, id), WM_KEYDOWN, VK_RETURN, 0);
            EXPECT_TRUE(handled_so_far(dialog)) << "Enter ended the dialog";
            c.end(dialog);
            ended = wait_for([&] { return !IsWindow(dialog); });
        });
        EXPECT_TRUE(ended);
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(chooser.calls.empty()) << "Enter pressed a button";
    }
}

namespace {

// The visible top-level windows of a thread other than the converter dialog: the warning boxes.
std::vector<HWND> boxes_of(HWND dialog) {
    struct Search {
        HWND dialog;
        std::vector<HWND> found;
    } search{dialog, {}};
    EnumThreadWindows(
        GetWindowThreadProcessId(dialog, nullptr),
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (window != s.dialog && IsWindowVisible(window) && class_of(window) == "#32770")
                s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The child window of box whose text is text, or null.
HWND child_with_text(HWND box, const std::wstring& text) {
    struct Search {
        const std::wstring& text;
        HWND found;
    } search{text, nullptr};
    EnumChildWindows(
        box,
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (text_of(window) == s.text) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

TEST(win32_dialog, ignore_all_ends_the_warning_boxes_of_the_conversion) {
    TempDir dir;
    test_support::write_damaged_scenario(dir.file("damaged.scn"));
    const Conversion scenario{SourceFormat::varn, Document::scenario};
    RecordingSink all;
    ReportText expected;
    const ConversionOutcome outcome =
        RealConverterCommands(all).convert(scenario, dir.file("damaged.scn"), expected);
    ASSERT_GE(all.checks().size(), 10u);

    ScriptedChooser chooser;
    chooser.answers = {dir.file("damaged.scn")};
    Win32ReaderBoxes boxes(nullptr);
    BoxedConverterCommands commands(boxes);
    int boxes_seen = 0;
    run_dialog(
        chooser, commands,
        [&](HWND dialog) {
            click(GetDlgItem(dialog, ID_VARN_SCENARIO));
            const HWND report_box = GetDlgItem(dialog, ID_REPORT_BOX);
            for (const wchar_t* answer : {L"OK", L"Ignore All"}) {
                HWND box = nullptr;
                ASSERT_TRUE(wait_for([&] {
                    const std::vector<HWND> open = boxes_of(dialog);
                    box = open.empty() ? nullptr : open.front();
                    return box != nullptr;
                })) << "no warning box";
                ++boxes_seen;
                ASSERT_NE(child_with_text(box, L"Ignore All"), nullptr);
                // Over the converter dialog, which it disables while it is open; centred on it,
                // the second box as the first.
                EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
                RECT box_rect;
                RECT dialog_rect;
                const auto centred = [&] {
                    GetWindowRect(box, &box_rect);
                    GetWindowRect(dialog, &dialog_rect);
                    return std::abs((box_rect.left + box_rect.right) -
                                    (dialog_rect.left + dialog_rect.right)) <= 4 &&
                           std::abs((box_rect.top + box_rect.bottom) -
                                    (dialog_rect.top + dialog_rect.bottom)) <= 4;
                };
                EXPECT_TRUE(wait_for(centred))
                    << boxes_seen << ": " << box_rect.left << "," << box_rect.top;
                const HWND button = child_with_text(box, answer);
                ASSERT_NE(button, nullptr);
                // A press on the converter dialog meanwhile does nothing: a conversion runs.
                click(GetDlgItem(dialog, ID_KOLT_MAP));
                EXPECT_TRUE(handled_so_far(dialog));
                click(button);
                ASSERT_TRUE(wait_for([&] { return !IsWindow(box); }));
            }
            // The report, then how many warnings there were, those Ignore All hid among them,
            // as the core tells them.
            ASSERT_EQ(outcome.warnings, all.checks().size());
            const std::string box_text = report_box_text(expected.str(), outcome, scenario);
            EXPECT_TRUE(wait_for([&] { return text_of(report_box) == shown(box_text); }))
                << narrow(text_of(report_box));
            EXPECT_TRUE(boxes_of(dialog).empty());
        },
        [&](HWND dialog) { boxes.show_over(dialog); });
    EXPECT_EQ(boxes_seen, 2);
    EXPECT_EQ(chooser.calls.size(), 1u) << "a press during the conversion reached the chooser";
}

TEST(win32_dialog, the_tab_key_visits_the_buttons_row_by_row_then_the_report_box) {
    // The order a reader sees the buttons in: the upper row from left to right, then the lower
    // one; the report box last, so that the first button has the focus at the start.
    const int order[] = {ID_KOLT_MAP,  ID_KOLT_SCENARIO, ID_KOLT_MAP_FROM_SCENARIO,
                         ID_VARN_MAP,  ID_VARN_SCENARIO, ID_VARN_MAP_FROM_SCENARIO,
                         ID_REPORT_BOX};
    ScriptedChooser chooser;
    RecordingSink sink;
    RealConverterCommands commands(sink);
    run_dialog(chooser, commands, [&](HWND dialog) {
        const std::size_t count = std::size(order);
        for (std::size_t i = 0; i < count; ++i) {
            const HWND control = GetDlgItem(dialog, order[i]);
            const HWND next = GetDlgItem(dialog, order[(i + 1) % count]);
            const HWND previous = GetDlgItem(dialog, order[(i + count - 1) % count]);
            EXPECT_EQ(GetNextDlgTabItem(dialog, control, FALSE), next) << "Tab from " << order[i];
            EXPECT_EQ(GetNextDlgTabItem(dialog, control, TRUE), previous)
                << "Shift+Tab from " << order[i];
        }
        // The focus at the start: the first button.
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        EXPECT_TRUE(wait_for([&] {
            return GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) &&
                   info.hwndFocus == GetDlgItem(dialog, order[0]);
        }));
    });
}

TEST(win32_dialog, the_manifest_makes_the_program_aware_of_display_scaling_per_monitor) {
    // The settings of the process's own manifest, the one of the resources that this test
    // program links as the program does. Looked up: the build targets an older Windows.
    using QuerySettings =
        BOOL(WINAPI*)(DWORD, HANDLE, const wchar_t*, const wchar_t*, wchar_t*, SIZE_T, SIZE_T*);
    const auto query = reinterpret_cast<QuerySettings>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryActCtxSettingsW")));
    ASSERT_NE(query, nullptr);
    const struct {
        const wchar_t* space;
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", L"true/pm"},
        {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness",
         L"PerMonitorV2, PerMonitor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.name));
        wchar_t value[64] = {};
        SIZE_T written = 0;
        ASSERT_TRUE(query(0, nullptr, c.space, c.name, value, std::size(value), &written));
        EXPECT_EQ(std::wstring(value), c.value);
    }
}

TEST(win32_dialog, the_open_file_dialog_opens_over_the_converter_dialog) {
    const HWND owner = create_owner_window(GetModuleHandleW(nullptr));
    Win32FileChooser chooser(owner);
    RecordingSink sink;
    RealConverterCommands commands(sink);
    bool seen = false;
    run_dialog(
        chooser, commands,
        [&](HWND dialog) {
            click(GetDlgItem(dialog, ID_KOLT_MAP));
            HWND box = nullptr;
            ASSERT_TRUE(wait_for([&] {
                const std::vector<HWND> open = boxes_of(dialog);
                box = open.empty() ? nullptr : open.front();
                return box != nullptr;
            })) << "no open-file dialog";
            seen = true;
            EXPECT_EQ(narrow(text_of(box)), dialog_command(ID_KOLT_MAP)->title);
            EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
            EXPECT_FALSE(IsWindowEnabled(dialog)) << "the converter dialog waits for the choice";
            // Its middle over the converter dialog, not in the corner of the hidden owner window.
            RECT over;
            RECT under;
            GetWindowRect(box, &over);
            GetWindowRect(dialog, &under);
            const POINT middle{(over.left + over.right) / 2, (over.top + over.bottom) / 2};
            EXPECT_TRUE(PtInRect(&under, middle))
                << middle.x << "," << middle.y << " outside " << under.left << "," << under.top
                << " - " << under.right << "," << under.bottom;
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            EXPECT_TRUE(wait_for([&] { return !IsWindow(box) && IsWindowEnabled(dialog); }));
            EXPECT_EQ(text_of(GetDlgItem(dialog, ID_REPORT_BOX)), shown(kGreeting));
        },
        [&](HWND dialog) { chooser.show_over(dialog); });
    DestroyWindow(owner);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(chooser.busy());
}

TEST(win32_dialog, the_icon_resource_holds_full_colour_pictures_of_16_32_48_and_256_pixels) {
    // The icon group of the resources that this test program links as the program does: a
    // directory of 6 bytes, then 14 bytes a picture, the first byte its width (0 for 256).
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kIconResource), RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    const auto* group =
        static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(group, nullptr);
    ASSERT_GE(SizeofResource(nullptr, found), 6u);
    const std::size_t count = group[4] | group[5] << 8;
    ASSERT_EQ(SizeofResource(nullptr, found), 6 + 14 * count);
    std::vector<int> sides;
    for (std::size_t i = 0; i < count; ++i) {
        sides.push_back(group[6 + 14 * i] == 0 ? 256 : group[6 + 14 * i]);
        EXPECT_EQ(group[6 + 14 * i + 6], 32) << "bits a pixel of picture " << i;
    }
    EXPECT_EQ(sides, (std::vector<int>{16, 32, 48, 256}));

    // Each picture as the system loads it (the 256 pixel one from its PNG): 32 bits a pixel with
    // an alpha channel, the corners transparent and the middle opaque.
    for (const int side : sides) {
        SCOPED_TRACE(side);
        const auto icon = static_cast<HICON>(LoadImageW(
            GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, side, side, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        ASSERT_NE(info.hbmColor, nullptr);
        BITMAP bitmap{};
        ASSERT_NE(GetObjectW(info.hbmColor, sizeof bitmap, &bitmap), 0);
        EXPECT_EQ(bitmap.bmWidth, side);
        EXPECT_EQ(bitmap.bmHeight, side);
        EXPECT_EQ(bitmap.bmBitsPixel, 32);
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = side;
        format.bmiHeader.biHeight = -side;  // rows from the top
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
        const HDC screen = GetDC(nullptr);
        EXPECT_EQ(GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(side), pixels.data(),
                            &format, DIB_RGB_COLORS),
                  side);
        ReleaseDC(nullptr, screen);
        const auto alpha = [&](int x, int y) {
            return pixels.at(static_cast<std::size_t>(y) * side + x) >> 24;
        };
        EXPECT_EQ(alpha(0, 0), 0u);
        EXPECT_EQ(alpha(side - 1, side - 1), 0u);
        EXPECT_EQ(alpha(side / 2, side / 2), 255u);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

namespace {

// A drop as the shell delivers it: the paths in a block of global memory, which the dialog frees.
HDROP drop_of(const std::vector<std::string>& paths) {
    std::wstring list;
    for (const std::string& path : paths) {
        list += utf16_from_utf8(path);
        list += L'\0';
    }
    list += L'\0';
    const std::size_t bytes = list.size() * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + bytes);
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), list.data(), bytes);
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

bool buttons_enabled(HWND dialog, bool enabled) {
    for (const DialogControl& control : kDialogControls) {
        if (control.id != ID_REPORT_BOX &&
            (IsWindowEnabled(GetDlgItem(dialog, control.id)) != FALSE) != enabled)
            return false;
    }
    return true;
}

}  // namespace

TEST(win32_dialog, files_and_folders_dropped_on_it_convert_with_a_line_each_and_a_summary) {
    // Two files and a folder, as the drop holds them and as the core alone converts them.
    const auto write_files = [](const TempDir& dir) {
        std::filesystem::create_directories(test_support::path_of(dir.file("maps")));
        write_file(dir.file("maps\\island.kol"), read_file(source_file("island.kol")));
        write_file(dir.file("conquest.kos"), read_file(source_file("conquest.kos")));
        write_file(dir.file("notes.txt"), "x");
        return std::vector<std::string>{dir.file("conquest.kos"), dir.file("maps"),
                                        dir.file("notes.txt")};
    };
    TempDir alone;
    const test_support::CoreBatch core = test_support::core_batch(write_files(alone), false);
    ASSERT_EQ(test_support::lines_of(core.report).size(), 4u);
    TempDir dir;
    const std::vector<std::string> dropped = write_files(dir);
    ScriptedChooser chooser;
    RecordingSink sink;
    RealConverterCommands commands(sink);
    run_dialog(chooser, commands, [&](HWND dialog) {
        PostMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(drop_of(dropped)), 0);
        // The lines and the caption the core made.
        const HWND report_box = GetDlgItem(dialog, ID_REPORT_BOX);
        EXPECT_TRUE(wait_for([&] { return text_of(report_box) == shown(core.report); }))
            << narrow(text_of(report_box));
        EXPECT_EQ(narrow(text_of(dialog)), core.caption);
        EXPECT_TRUE(wait_for([&] { return buttons_enabled(dialog, true); }));
    });
    EXPECT_TRUE(file_exists(dir.file("conquest_YORL_SCN")));
    EXPECT_TRUE(file_exists(dir.file("maps\\island_YORL")));
    EXPECT_TRUE(chooser.calls.empty());
}

TEST(win32_dialog, a_batch_of_damaged_files_opens_no_box_and_escape_stops_after_a_file) {
    // Two damaged scenarios; the core alone shows this while the first file converts and once a
    // stop then has ended the batch.
    const auto write_files = [](const TempDir& dir) {
        std::vector<std::string> dropped;
        for (const char* name : {"a.scn", "b.scn"}) {
            test_support::write_damaged_scenario(dir.file(name));
            dropped.push_back(dir.file(name));
        }
        return dropped;
    };
    TempDir alone;
    const test_support::CoreBatch core = test_support::core_batch(write_files(alone), true);
    TempDir dir;
    const std::vector<std::string> dropped = write_files(dir);
    ScriptedChooser chooser;
    RecordingSink sink;
    RealConverterCommands commands(sink);
    // The first file waits, while it converts, for the stop.
    test_support::Tally in_first_file;
    test_support::Tally released;
    const DialogBatch::Convert pausing = test_support::pausing_first_file(in_first_file, released);
    run_dialog(
        chooser, commands,
        [&](HWND dialog) {
            PostMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(drop_of(dropped)), 0);
            ASSERT_TRUE(in_first_file.wait_for(1));
            const HWND report_box = GetDlgItem(dialog, ID_REPORT_BOX);
            EXPECT_TRUE(wait_for([&] {
                return text_of(report_box) == shown(core.progress_in_first_file);
            })) << narrow(text_of(report_box));
            EXPECT_TRUE(buttons_enabled(dialog, false));
            // Escape: the file in progress ends, the next one does not start.
            PostMessageW(dialog, WM_COMMAND, ID_CANCEL, 0);
            EXPECT_TRUE(wait_for([&] {
                return narrow(text_of(report_box)).starts_with("Stopping after file 1 of 2");
            }));
            released.add();
            // Stopped after the first file, as the core stops, without a box.
            EXPECT_TRUE(wait_for([&] { return text_of(report_box) == shown(core.report); }))
                << narrow(text_of(report_box));
            EXPECT_TRUE(IsWindow(dialog)) << "a stop does not end the dialog";
            EXPECT_TRUE(boxes_of(dialog).empty());
            EXPECT_TRUE(wait_for([&] { return buttons_enabled(dialog, true); }));
        },
        {}, pausing);
    EXPECT_TRUE(file_exists(dir.file("a_YORL_SCN")));
    EXPECT_FALSE(file_exists(dir.file("b_YORL_SCN")));
}

TEST(win32_dialog, the_program_started_with_files_converts_them) {
    TempDir dir;
    std::filesystem::create_directories(test_support::path_of(dir.file("maps")));
    write_file(dir.file("island.kol"), read_file(source_file("island.kol")));
    write_file(dir.file("maps\\continent.map"), read_file(source_file("continent.map")));
    std::string program = YORL_CONVERTER_EXE;
    if (program.front() == '/')
        program = "Z:" + program;
    std::wstring command_line = L"\"" + utf16_from_utf8(program) + L"\" \"" +
                                utf16_from_utf8(dir.file("island.kol")) + L"\" \"" +
                                utf16_from_utf8(dir.file("maps")) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    // The batch names its two files in the caption once it has ended.
    HWND window = nullptr;
    EXPECT_TRUE(wait_for([&] { return (window = FindWindowW(nullptr, L"2 files")) != nullptr; }));
    EXPECT_TRUE(file_exists(dir.file("island_YORL")));
    EXPECT_TRUE(file_exists(dir.file("maps\\continent_YORL")));
    if (window != nullptr)
        PostMessageW(window, WM_COMMAND, ID_CANCEL, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the program did not end";
        TerminateProcess(process.hProcess, 1);
    }
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// Explorer's "Convert to YORL" on three files starts the program three times: the first start
// opens the dialog, which converts all three as one batch; the later starts hand their files
// over and end by themselves.
TEST(win32_dialog, three_starts_from_explorer_convert_in_one_window) {
    ExamplesFolder dir;
    const char* names[] = {"island.kol", "continent.map", "conquest.kos"};
    std::string program = YORL_CONVERTER_EXE;
    if (program.front() == '/')
        program = "Z:" + program;
    std::vector<PROCESS_INFORMATION> processes;
    for (const char* name : names) {
        std::wstring command_line = L"\"" + utf16_from_utf8(program) + L"\" --add \"" +
                                    utf16_from_utf8(dir.file(name)) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, &startup, &process));
        processes.push_back(process);
    }
    HWND window = nullptr;
    EXPECT_TRUE(wait_for([&] { return (window = FindWindowW(nullptr, L"3 files")) != nullptr; }));
    for (const char* document : {"island_YORL", "continent_YORL", "conquest_YORL_SCN"})
        EXPECT_TRUE(file_exists(dir.file(document))) << document;
    // The files in the order their folder lists them, whatever order the starts came in.
    if (window != nullptr) {
        const std::string report = text_of_other_programs(GetDlgItem(window, ID_REPORT_BOX));
        const std::size_t conquest = report.find("conquest.kos: converted");
        const std::size_t continent = report.find("continent.map: converted");
        const std::size_t island = report.find("island.kol: converted");
        EXPECT_TRUE(conquest < continent && continent < island && island != std::string::npos)
            << report;
    }
    // Two starts have ended with 0; the one that came first runs the dialog until it ends.
    const auto ended = [&] {
        std::size_t count = 0;
        for (const PROCESS_INFORMATION& process : processes)
            count += WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0 ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(wait_for([&] { return ended() == 2; })) << ended();
    if (window != nullptr)
        PostMessageW(window, WM_COMMAND, ID_CANCEL, 0);
    EXPECT_TRUE(wait_for([&] { return ended() == 3; })) << "the dialog did not end";
    for (PROCESS_INFORMATION& process : processes) {
        if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 1);
        } else {
            DWORD code = 1;
            GetExitCodeProcess(process.hProcess, &code);
            EXPECT_EQ(code, 0u);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

// "Convert to YORL" while a dialog started from the Start menu is open: the files go to that
// dialog, which converts them; the starts end by themselves and no second dialog opens.
TEST(win32_dialog, a_start_from_explorer_hands_its_file_to_a_dialog_already_open) {
    ExamplesFolder dir;
    std::string program = YORL_CONVERTER_EXE;
    if (program.front() == '/')
        program = "Z:" + program;
    const auto start = [&](const std::string& arguments) {
        std::wstring command_line =
            L"\"" + utf16_from_utf8(program) + L"\"" + utf16_from_utf8(arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        EXPECT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, &startup, &process));
        return process;
    };
    const std::wstring caption = utf16_from_utf8(kDialogCaption);
    PROCESS_INFORMATION menu = start("");
    HWND window = nullptr;
    ASSERT_TRUE(
        wait_for([&] { return (window = FindWindowW(nullptr, caption.c_str())) != nullptr; }));
    std::vector<PROCESS_INFORMATION> added;
    for (const char* name : {"island.kol", "continent.map"})
        added.push_back(start(" --add \"" + dir.file(name) + "\""));
    for (const PROCESS_INFORMATION& process : added) {
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0)
            << "a start from Explorer did not end by itself";
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    EXPECT_TRUE(wait_for([&] {
        return file_exists(dir.file("island_YORL")) && file_exists(dir.file("continent_YORL"));
    }));
    EXPECT_TRUE(wait_for([&] {
        return text_of_other_programs(GetDlgItem(window, ID_REPORT_BOX))
                   .find("converted, 0 converted") != std::string::npos;
    }));
    EXPECT_EQ(WaitForSingleObject(menu.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the dialog from the Start menu runs on";
    PostMessageW(window, WM_COMMAND, ID_CANCEL, 0);
    EXPECT_EQ(WaitForSingleObject(menu.hProcess, 60000), WAIT_OBJECT_0);
    if (WaitForSingleObject(menu.hProcess, 0) != WAIT_OBJECT_0)
        TerminateProcess(menu.hProcess, 1);
    CloseHandle(menu.hThread);
    CloseHandle(menu.hProcess);
}

TEST(win32_dialog, the_paths_handed_over_read_back_as_they_were_sent) {
    const std::vector<std::string> paths = {"C:\\maps\\island.kol", "Z:\\tmp\\\xc3\x8ele.map",
                                            "D:\\x.scn"};
    const std::wstring payload = handoff_payload(paths);
    EXPECT_EQ(paths_of_payload(payload.data(), payload.size() * sizeof(wchar_t)), paths);
    // Not an encoding of paths: none.
    const std::wstring unended = L"C:\\a.kol";
    EXPECT_TRUE(paths_of_payload(unended.data(), unended.size() * sizeof(wchar_t)).empty());
    EXPECT_TRUE(paths_of_payload(payload.data(), payload.size() * sizeof(wchar_t) - 1).empty());
    EXPECT_TRUE(paths_of_payload(nullptr, 0).empty());
}
