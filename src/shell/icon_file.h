// The program icon as a Windows icon file, for the resource of the Windows dialog.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// An icon file holding one 32 x 32 picture in 16 colours: palette gives the colours as 0xRRGGBB,
/// pixels the colour index of each pixel, row by row from the top (32 * 32 of them). Every pixel
/// is opaque.
std::string sixteen_colour_icon_file(const std::array<std::uint32_t, 16>& palette,
                                     const std::vector<std::uint8_t>& pixels);
