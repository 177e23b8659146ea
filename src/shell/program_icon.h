// The program's icon: a 32 x 32 picture in the 16 colours of the standard palette, drawn in
// code.
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QRgb>
#include <string>

/// The 16 colours of the standard palette: black, the eight dark colours, silver, grey and the
/// bright ones.
QList<QRgb> sixteen_colour_palette();

/// A sea chart with an island, a city and an arrow towards the right, as an indexed image of
/// 32 x 32 pixels whose colour table is sixteen_colour_palette().
QImage program_icon_image();

/// The window and application icon.
QIcon program_icon();

/// program_icon_image() as a Windows icon file, the icon resource of the Windows dialog.
std::string program_icon_file();
