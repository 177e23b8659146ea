// The program icon as a Windows icon file.
#include "shell/icon_file.h"

namespace {

constexpr int kSide = 32;
constexpr std::uint32_t kHeaderSize = 40;
constexpr std::uint32_t kPaletteSize = 16 * 4;
constexpr std::uint32_t kColourRowSize = kSide / 2;  // two pixels a byte, already 4-byte aligned
constexpr std::uint32_t kMaskRowSize = kSide / 8;    // one bit a pixel, already 4-byte aligned
constexpr std::uint32_t kImageSize =
    kHeaderSize + kPaletteSize + (kColourRowSize + kMaskRowSize) * kSide;

void put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

std::string sixteen_colour_icon_file(const std::array<std::uint32_t, 16>& palette,
                                     const std::vector<std::uint8_t>& pixels) {
    std::string out;
    // The directory: an icon file with one picture.
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.push_back(static_cast<char>(kSide));
    out.push_back(static_cast<char>(kSide));
    out.push_back(16);  // colours
    out.push_back(0);
    put16(out, 1);  // planes
    put16(out, 4);  // bits a pixel
    put32(out, kImageSize);
    put32(out, static_cast<std::uint32_t>(out.size()) + 4);

    // The picture: a bitmap header whose height counts the colour rows and the mask rows.
    put32(out, kHeaderSize);
    put32(out, kSide);
    put32(out, 2 * kSide);
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);  // no compression
    put32(out, (kColourRowSize + kMaskRowSize) * kSide);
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
    for (int y = kSide - 1; y >= 0; --y) {
        for (int x = 0; x < kSide; x += 2) {
            const std::size_t at = static_cast<std::size_t>(y * kSide + x);
            const auto pair = static_cast<std::uint8_t>(((pixels.at(at) & 0x0F) << 4) |
                                                        (pixels.at(at + 1) & 0x0F));
            out.push_back(static_cast<char>(pair));
        }
    }
    // The mask: every pixel opaque.
    out.append(kMaskRowSize * kSide, '\0');
    return out;
}
