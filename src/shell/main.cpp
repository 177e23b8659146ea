// The converter program: the converter dialog, run until the user ends it.
#include <QApplication>
#include <QWidget>

#include "shell/converter_dialog.h"
#include "shell/dialog_file_chooser.h"
#include "shell/map_window.h"
#include "shell/message_box_sink.h"
#include "shell/program_icon.h"
#include "shell/reader_boxes.h"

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
    ConverterDialog dialog(chooser, commands);
    // The dialog owns the map window, which opens after the first conversion.
    commands.show_maps_in(new MapWindow(&dialog));
    // The program's exit code is the dialog's result: 0 for Escape and the close box.
    return dialog.exec();
}
