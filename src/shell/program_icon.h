// The program's icon: a 32 x 32 picture in the 16 colours of the standard palette, drawn in
// code, and the same picture drawn at the other sizes of the Windows icon.
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QRgb>
#include <array>
#include <string>

/// The 16 colours of the standard palette: black, the eight dark colours, silver, grey and the
/// bright ones.
QList<QRgb> sixteen_colour_palette();

/// The sides in pixels of the pictures of the Windows icon.
inline constexpr std::array<int, 4> kProgramIconSides = {16, 32, 48, 256};

/// A sea chart with an island, a city and an arrow towards the right, as an indexed image of
/// side x side pixels (32 unless told) whose colour table is sixteen_colour_palette().
QImage program_icon_image(int side = 32);

/// The window and application icon.
QIcon program_icon();

/// The pictures of program_icon_image() at the sides of kProgramIconSides, in that order, as a
/// Windows icon file: the icon resource of the Windows dialog.
std::string program_icon_file();
