// The converter program: the converter dialog, run until the user ends it.
#include <QApplication>
#include <QWidget>

#include "shell/converter_dialog.h"
#include "shell/dialog_file_chooser.h"
#include "shell/map_window.h"
#include "shell/message_box_sink.h"
#include "shell/program_icon.h"
#include "shell/reader_boxes.h"
#include "shell/shell_text.h"

int main(int argc, char** argv) {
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
    // Every warning box of a conversion, and the load error box, centred on the dialog.
    boxes.show_over(&dialog);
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
