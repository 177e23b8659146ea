// The program icon as a Windows icon file.
#include "qt/icon_file.h"

namespace {

constexpr std::uint32_t kDirectorySize = 6;
constexpr std::uint32_t kEntrySize = 16;
constexpr std::uint32_t kHeaderSize = 40;

// Colour rows of 32-bit pixels need no padding; mask rows are padded to whole 4-byte words.
std::uint32_t colour_size(int side) {
    return static_cast<std::uint32_t>(side) * static_cast<std::uint32_t>(side) * 4;
}
std::uint32_t mask_row_size(int side) {
    return (static_cast<std::uint32_t>(side) + 31) / 32 * 4;  // one bit a pixel
}
std::uint32_t bits_size(int side) {
    return colour_size(side) + mask_row_size(side) * static_cast<std::uint32_t>(side);
}

std::uint32_t stored_size(const IconPicture& picture) {
    if (!picture.png.empty())
        return static_cast<std::uint32_t>(picture.png.size());
    return kHeaderSize + bits_size(picture.side);
}

void put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void put_bitmap(std::string& out, const IconPicture& picture) {
    const int side = picture.side;
    // A bitmap header whose height counts the colour rows and the mask rows.
    put32(out, kHeaderSize);
    put32(out, static_cast<std::uint32_t>(side));
    put32(out, 2 * static_cast<std::uint32_t>(side));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);  // no compression
    put32(out, bits_size(side));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);  // no colour table
    put32(out, 0);
    // Rows from the bottom up, each pixel as blue, green, red and alpha: 0xAARRGGBB in little
    // endian order.
    const std::size_t width = static_cast<std::size_t>(side);
    for (std::size_t y = width; y-- > 0;) {
        for (std::size_t x = 0; x < width; ++x)
            put32(out, picture.pixels.at(y * width + x));
    }
    // The mask, from the bottom up too: a set bit, the first pixel in the high bit of its byte,
    // where the pixel is wholly transparent.
    for (std::size_t y = width; y-- > 0;) {
        std::string row(mask_row_size(side), '\0');
        for (std::size_t x = 0; x < width; ++x) {
            if ((picture.pixels.at(y * width + x) >> 24) == 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
        out += row;
    }
}

}  // namespace

std::string icon_file(const std::vector<IconPicture>& pictures) {
    std::string out;
    // The directory: an icon file and its number of pictures, then an entry for each.
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(pictures.size()));
    std::uint32_t offset =
        kDirectorySize + kEntrySize * static_cast<std::uint32_t>(pictures.size());
    for (const IconPicture& picture : pictures) {
        const std::uint32_t size = stored_size(picture);
        // A side of 256 is written as 0.
        out.push_back(static_cast<char>(picture.side & 0xFF));
        out.push_back(static_cast<char>(picture.side & 0xFF));
        out.push_back(0);  // more colours than a palette holds
        out.push_back(0);
        put16(out, 1);   // planes
        put16(out, 32);  // bits a pixel
        put32(out, size);
        put32(out, offset);
        offset += size;
    }
    for (const IconPicture& picture : pictures) {
        if (picture.png.empty())
            put_bitmap(out, picture);
        else
            out += picture.png;
    }
    return out;
}
