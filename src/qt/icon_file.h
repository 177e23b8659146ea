// The program icon as a Windows icon file, for the resource of the Windows dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// One square picture of an icon, side pixels wide and high (1 to 256). Either png holds the
/// picture as a PNG file, stored as it is (the way of the 256 pixel picture), or png is empty and
/// pixels holds its side * side pixels as 0xAARRGGBB (alpha not premultiplied), row by row from
/// the top.
struct IconPicture {
    int side;
    std::vector<std::uint32_t> pixels;
    std::string png;
};

/// An icon file holding the pictures in the given order: a PNG as it is, the others as
/// uncompressed 32-bit bitmaps with their alpha and a mask that hides the wholly transparent
/// pixels (for programs that look only at the mask).
std::string icon_file(const std::vector<IconPicture>& pictures);
