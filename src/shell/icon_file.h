// The program icon as a Windows icon file, for the resource of the Windows dialog.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// One square picture of an icon: side pixels wide and high (1 to 256), pixels the colour index
/// (0 to 15) of each pixel, row by row from the top (side * side of them).
struct IconPicture {
    int side;
    std::vector<std::uint8_t> pixels;
};

/// An icon file holding the pictures in the given order, each in 16 colours as an uncompressed
/// bitmap: palette gives the colours as 0xRRGGBB. Every pixel is opaque.
std::string sixteen_colour_icon_file(const std::array<std::uint32_t, 16>& palette,
                                     const std::vector<IconPicture>& pictures);
