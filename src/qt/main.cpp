// The converter program: the converter dialog, run until the user ends it.
#include <pthread.h>

#include <QApplication>
#include <QWidget>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_arguments.h"
#include "dialog/reader_boxes.h"
#include "qt/converter_dialog.h"
#include "qt/dialog_file_chooser.h"
#include "qt/display_check.h"
#include "qt/map_window.h"
#include "qt/message_box_sink.h"
#include "qt/program_icon.h"
#include "qt/shell_text.h"

namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

/// The value of the toolkit's argument `-NAME VALUE` (also `--NAME VALUE`), if given.
std::optional<std::string_view> toolkit_argument(int argc, char** argv, std::string_view name) {
    std::optional<std::string_view> value;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--"))
            argument.remove_prefix(1);
        if (argument.starts_with('-') && argument.substr(1) == name)
            value = argv[++i];
    }
    return value;
}

/// The X display the toolkit connects to: its `-display` argument, or DISPLAY.
std::string_view x_display(int argc, char** argv) {
    return toolkit_argument(argc, argv, "display").value_or(environment("DISPLAY"));
}

// While the toolkit starts: the X display it tries, and whether its X platform said it cannot
// connect to it. Set before the toolkit starts and by its messages, which reach a plain function.
std::string_view tried_display;
bool display_unreachable = false;

/// The toolkit's messages while it starts: the X platform's complaint that it cannot connect to
/// the display, and the abort that follows it, become one line and exit status 1; every other
/// message is the toolkit's own.
void startup_messages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("could not connect to display"))) {
        display_unreachable = true;
        return;
    }
    if (display_unreachable) {
        if (type == QtFatalMsg) {
            const std::string line = unreachable_display_message(tried_display);
            std::fprintf(stderr, "%s\n", line.c_str());
            std::_Exit(1);
        }
        // The plugin loader's note that the platform it found did not start.
        if (text.startsWith(QLatin1String("Could not load the Qt platform")))
            return;
    }
    qInstallMessageHandler(nullptr);
    qt_message_output(type, context, text);
    qInstallMessageHandler(startup_messages);
}

// The stack each later thread reserves.
void limit_thread_stacks() {
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) != 0)
        return;
    pthread_attr_setstacksize(&attributes, std::size_t{1} << 20);
    pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
}

// Prints the usage text or the version when the arguments ask for it; returns whether it did.
bool answered(const std::vector<std::string>& arguments) {
    switch (dialog_request(arguments)) {
        case DialogRequest::help:
            std::fputs(dialog_usage_text().c_str(), stdout);
            return true;
        case DialogRequest::version:
            std::printf("%s\n", dialog_version_text().c_str());
            return true;
        case DialogRequest::convert:
            break;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Threads started from here on (the batch's worker, the toolkit's painting helpers) reserve
    // 1 MB of stack, as every thread of the Windows programs does, instead of the system's
    // default of 8 MB. Under a limit of the address space the toolkit's painting waits for ever
    // on a helper thread it could not start (the window stays blank): with 8 MB stacks that
    // happened with a limit of 120 MB, where the batch's documents were all written; with 1 MB
    // stacks only within a few MB of the limit under which the toolkit cannot start at all.
    limit_thread_stacks();
    // Asked before a display is looked for: the answer needs none.
    if (answered(std::vector<std::string>(argv + 1, argv + argc)))
        return 0;
    // Without a display the toolkit would print its own messages and abort; one line says what
    // is missing and what converts without a display.
    const std::optional<std::string> missing = missing_display_message(
        {toolkit_argument(argc, argv, "platform"), environment("QT_QPA_PLATFORM"),
         x_display(argc, argv), environment("WAYLAND_DISPLAY")});
    if (missing) {
        std::fprintf(stderr, "%s\n", missing->c_str());
        return 1;
    }

    // A display that is named but cannot be reached is known only once the toolkit tries it.
    tried_display = x_display(argc, argv);
    qInstallMessageHandler(startup_messages);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    // The toolkit has taken its own arguments ("-display :1 --help"); the rest are asked again.
    std::vector<std::string> paths;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        paths.push_back(encode_file_name(arguments[i]));
    if (answered(paths))
        return 0;
    QApplication::setWindowIcon(program_icon());

    // Never shown: the owner of the file dialog and of the load error boxes, so that the file
    // dialog does not disable the converter dialog.
    QWidget owner_window;
    owner_window.setGeometry(1, 1, 1, 1);

    DialogFileChooser chooser(&owner_window);
    MessageBoxSink boxes(&owner_window);
    BoxedConverterCommands commands(boxes);
    ConverterDialog dialog(chooser, commands);
    // Every warning box of a conversion, and the load error box, centred on the dialog.
    boxes.show_over(&dialog);
    // The dialog owns the map window, which opens after the first conversion.
    commands.show_maps_in(new MapWindow(&dialog));
    // Files and folders given as arguments (dropped on the program's icon, or opened with it)
    // convert as a batch at once.
    dialog.show();
    dialog.convert_paths(dialog_paths(std::move(paths)));
    // The program's exit code is the dialog's result: 0 for Escape and the close box.
    return dialog.exec();
}
