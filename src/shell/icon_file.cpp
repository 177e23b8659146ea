// The program icon as a Windows icon file.
#include "shell/icon_file.h"

namespace {

constexpr std::uint32_t kDirectorySize = 6;
constexpr std::uint32_t kEntrySize = 16;
constexpr std::uint32_t kHeaderSize = 40;
constexpr std::uint32_t kPaletteSize = 16 * 4;

// Bitmap rows are padded to whole 4-byte words.
std::uint32_t colour_row_size(int side) {
    return (static_cast<std::uint32_t>(side) * 4 + 31) / 32 * 4;  // two pixels a byte
}
std::uint32_t mask_row_size(int side) {
    return (static_cast<std::uint32_t>(side) + 31) / 32 * 4;  // one bit a pixel
}
std::uint32_t bits_size(int side) {
    return (colour_row_size(side) + mask_row_size(side)) * static_cast<std::uint32_t>(side);
}

void put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void put_bitmap(std::string& out, const std::array<std::uint32_t, 16>& palette,
                const IconPicture& picture) {
    const int side = picture.side;
    // A bitmap header whose height counts the colour rows and the mask rows.
    put32(out, kHeaderSize);
    put32(out, static_cast<std::uint32_t>(side));
    put32(out, 2 * static_cast<std::uint32_t>(side));
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);  // no compression
    put32(out, bits_size(side));
    put32(out, 0);
    put32(out, 0);
    put32(out, 16);
    put32(out, 0);
    for (const std::uint32_t rgb : palette) {
        out.push_back(static_cast<char>(rgb & 0xFF));
        out.push_back(static_cast<char>((rgb >> 8) & 0xFF));
        out.push_back(static_cast<char>((rgb >> 16) & 0xFF));
        out.push_back(0);
    }
    // Rows from the bottom up, the first pixel of a pair in the high half of its byte.
    const std::size_t width = static_cast<std::size_t>(side);
    for (std::size_t y = width; y-- > 0;) {
        std::string row(colour_row_size(side), '\0');
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t index = picture.pixels.at(y * width + x) & 0x0F;
            row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
        }
        out += row;
    }
    // The mask: every pixel opaque.
    out.append(mask_row_size(side) * width, '\0');
}

}  // namespace

std::string sixteen_colour_icon_file(const std::array<std::uint32_t, 16>& palette,
                                     const std::vector<IconPicture>& pictures) {
    std::string out;
    // The directory: an icon file and its number of pictures, then an entry for each.
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(pictures.size()));
    std::uint32_t offset =
        kDirectorySize + kEntrySize * static_cast<std::uint32_t>(pictures.size());
    for (const IconPicture& picture : pictures) {
        const std::uint32_t size = kHeaderSize + kPaletteSize + bits_size(picture.side);
        // A side of 256 is written as 0.
        out.push_back(static_cast<char>(picture.side & 0xFF));
        out.push_back(static_cast<char>(picture.side & 0xFF));
        out.push_back(16);  // colours
        out.push_back(0);
        put16(out, 1);  // planes
        put16(out, 4);  // bits a pixel
        put32(out, size);
        put32(out, offset);
        offset += size;
    }
    for (const IconPicture& picture : pictures)
        put_bitmap(out, palette, picture);
    return out;
}
