// The converter program on Windows: the converter dialog, run until the user ends it.
#include <memory>

#include "dialog/dialog_arguments.h"
#include "dialog/dialog_table.h"
#include "dialog/reader_boxes.h"
#include "model/report_text.h"
#include "platform/wide_text_win32.h"
#include "win32/converter_dialog_win32.h"
#include "win32/explorer_handoff_win32.h"
#include "win32/file_chooser_win32.h"
#include "win32/map_window_win32.h"
#include "win32/message_boxes_win32.h"

namespace {

// The usage text for a box, which wraps lines to its own width: a line that goes on a sentence
// (it starts in lower case) or an option's description (it starts with spaces after a line of
// text) joins the line before.
std::string unwrapped(const std::string& text) {
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool last = i + 1 == text.size();
        if (text[i] != '\n' || last || i == 0 || text[i - 1] == '\n') {
            joined += text[i];
            continue;
        }
        std::size_t next = i + 1;
        while (next < text.size() && text[next] == ' ')
            ++next;
        const bool goes_on =
            next < text.size() && text[next] != '\n' &&
            ((next == i + 1 && text[next] >= 'a' && text[next] <= 'z') || next > i + 3);
        if (goes_on) {
            joined += ' ';
            i = next - 1;
        } else {
            joined += '\n';
        }
    }
    return joined;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    std::vector<std::string> paths = program_arguments();
    // The usage text and the version in a box: the program has no console to print them on.
    const DialogRequest request = dialog_request(paths);
    if (request != DialogRequest::convert) {
        const std::string text = request == DialogRequest::help ? unwrapped(dialog_usage_text())
                                                                : dialog_version_text() + "\n";
        MessageBoxW(nullptr, utf16_from_utf8(with_line_breaks(text, "\r\n")).c_str(),
                    utf16_from_utf8(kDialogCaption).c_str(), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    paths = dialog_paths(std::move(paths));
    // Started by Explorer's "Convert to YORL" (once for each selected file): the files go to
    // the dialog an earlier such start opened, if one runs; else this one opens it and gathers
    // the files of the starts that follow.
    // A dialog started otherwise (from the Start menu) takes the files of later such starts too.
    const bool from_explorer = !paths.empty() && paths.front() == kAddOption;
    if (from_explorer)
        paths.erase(paths.begin());
    auto handoff = std::make_unique<ExplorerHandoff>(instance);
    if (from_explorer && handoff->pass_to_running(paths))
        return 0;
    handoff->take_further_paths();
    const HWND owner_window = create_owner_window(instance);
    Win32FileChooser chooser(owner_window);
    Win32ReaderBoxes boxes(owner_window);
    BoxedConverterCommands commands(boxes);
    // Owned by the dialog, the map window opens beside it after the first conversion.
    Win32MapWindow map_window(instance);
    commands.show_maps_in(&map_window);
    // The open-file dialog and the boxes open over the converter dialog once it shows. The
    // program's exit code is the dialog's result: 0 for Escape and the close box.
    // Files and folders dropped on the program's icon, or given as arguments, convert as a batch
    // as soon as the dialog shows.
    return static_cast<int>(run_converter_dialog(
        instance, owner_window, chooser, commands,
        [&](HWND dialog) {
            chooser.show_over(dialog);
            boxes.show_over(dialog);
            map_window.belong_to(dialog);
            handoff->deliver_to(dialog);
        },
        {}, std::move(paths), from_explorer));
}
