// The program's icon: a sea chart drawn in code in full colour, smoothed, on a transparent
// background, at whatever side it is asked for.
#pragma once

#include <QIcon>
#include <QImage>
#include <array>
#include <string>

/// The sides in pixels of the pictures of the Windows icon (and of the window icon).
inline constexpr std::array<int, 4> kProgramIconSides = {16, 32, 48, 256};

/// A sea chart with rounded corners, an island, a city and an arrow towards the right, as an
/// image of side x side pixels (32 unless told) in QImage::Format_ARGB32: transparent outside
/// the chart.
QImage program_icon_image(int side = 32);

/// The window and application icon: the picture at each side of kProgramIconSides.
QIcon program_icon();

/// The pictures of program_icon_image() at the sides of kProgramIconSides, in that order, as a
/// Windows icon file: the icon resource of the Windows dialog. The 256 pixel picture is stored
/// as PNG, the others as 32-bit bitmaps.
std::string program_icon_file();
