// The converter program: the converter dialog, run until the user ends it.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "shell/converter_dialog.h"
#include "shell/dialog_file_chooser.h"
#include "shell/display_check.h"
#include "shell/map_window.h"
#include "shell/message_box_sink.h"
#include "shell/program_icon.h"
#include "shell/reader_boxes.h"
#include "shell/shell_text.h"

namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

/// The platform named by the toolkit's `-platform NAME` argument (also `--platform`), if any.
std::optional<std::string_view> platform_argument(int argc, char** argv) {
    std::optional<std::string_view> platform;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform")
            platform = argv[++i];
    }
    return platform;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display the toolkit would print its own messages and abort; one line says what
    // is missing and what converts without a display.
    const std::optional<std::string> missing =
        missing_display_message({platform_argument(argc, argv), environment("QT_QPA_PLATFORM"),
                                 environment("DISPLAY"), environment("WAYLAND_DISPLAY")});
    if (missing) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setWindowIcon(program_icon());

    // Never shown: the owner of the file dialog and of the load error boxes, so that the file
    // dialog does not disable the converter dialog.
    QWidget owner_window;
    owner_window.setGeometry(1, 1, 1, 1);

    DialogFileChooser chooser(&owner_window);
    MessageBoxSink boxes(&owner_window);
    BoxedConverterCommands commands(boxes);
    ConverterDialog dialog(chooser, commands, boxes);
    // The dialog owns the map window, which opens after the first conversion.
    commands.show_maps_in(new MapWindow(&dialog));
    // Files and folders given as arguments (dropped on the program's icon, or opened with it)
    // convert as a batch at once.
    std::vector<std::string> paths;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        paths.push_back(encode_file_name(arguments[i]));
    dialog.show();
    dialog.convert_paths(std::move(paths));
    // The program's exit code is the dialog's result: 0 for Escape and the close box.
    return dialog.exec();
}
