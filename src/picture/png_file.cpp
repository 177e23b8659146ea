// PNG files, encoded as the picture is drawn. Where libpng is at hand, row by row into the output
// file: with a palette when the picture has at most 256 colours, each row stored as its
// difference from the row above (a map's rows mostly repeat the one above) and compressed as runs
// (zlib's run-length deflate: the differences are mostly runs of zeros, and it is faster than a
// search for matches). The Windows edition, which ships no further library, encodes the whole
// picture with stb's image writer.
#include "picture/png_file.h"

#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/conversion.h"
#include "writer/output_file.h"

#ifdef YORL_PICTURE_LIBPNG
#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#else
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#endif

namespace {

#ifdef YORL_PICTURE_LIBPNG

// libpng reports its errors by a long jump back to the function that called it. Each call below
// is made from a function of its own that holds no object with a destructor. Its warnings
// (nothing that stops the picture) are not shown.
void on_png_error(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}
void on_png_warning(png_structp /*png*/, png_const_charp /*message*/) {}

// libpng's memory, and zlib's through it, taken from the C library: a request that fails is
// noted, so that a picture that runs out of memory says so.
struct PngMemory {
    bool ran_out = false;
};
png_voidp png_allocate(png_structp png, png_alloc_size_t size) {
    void* block = std::malloc(size);
    if (block == nullptr)
        static_cast<PngMemory*>(png_get_mem_ptr(png))->ran_out = true;
    return block;
}
void png_release(png_structp /*png*/, png_voidp block) {
    std::free(block);
}

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    explicit PngWrite(PngMemory& memory) {
        png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, on_png_error,
                                        on_png_warning, &memory, png_allocate, png_release);
        if (png != nullptr)
            info = png_create_info_struct(png);
    }
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
    PngWrite(const PngWrite&) = delete;
    PngWrite& operator=(const PngWrite&) = delete;
};

void put_bytes(png_structp png, png_bytep data, png_size_t size) {
    static_cast<TextOut*>(png_get_io_ptr(png))
        ->put_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
}

void flush_nothing(png_structp /*png*/) {}

bool start_png(PngWrite& w, TextOut& out, std::int32_t width, std::int32_t height,
               const std::span<const Rgb>* palette) {
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_set_write_fn(w.png, &out, put_bytes, flush_nothing);
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 8, palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) {
        std::array<png_color, 256> colours{};
        for (std::size_t i = 0; i < palette->size(); ++i)
            colours[i] = png_color{(*palette)[i].r, (*palette)[i].g, (*palette)[i].b};
        png_set_PLTE(w.png, w.info, colours.data(), static_cast<int>(palette->size()));
    }
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(w.png, Z_BEST_SPEED);
    png_set_compression_strategy(w.png, Z_RLE);
    png_set_compression_buffer_size(w.png, std::size_t{1} << 17);
    png_write_info(w.png, w.info);
    return true;
}

bool put_row(PngWrite& w, const std::uint8_t* row) {
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_write_row(w.png, row);
    return true;
}

bool end_png(PngWrite& w) {
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_write_end(w.png, nullptr);
    return true;
}

// encode_png, with libpng's memory from memory.
bool encode_png_rows(PictureRows& rows, TextOut& out, PngMemory& memory) {
    const auto width = static_cast<std::size_t>(rows.width());
    std::vector<std::uint32_t> row(width);
    for (std::int32_t y = 0; y < rows.height(); ++y)
        rows.draw_row(y, row.data());
    const std::span<const Rgb> colours = rows.colours();
    const bool indexed = colours.size() <= 256;

    PngWrite w(memory);
    if (w.info == nullptr ||
        !start_png(w, out, rows.width(), rows.height(), indexed ? &colours : nullptr)) {
        return false;
    }
    std::vector<std::uint8_t> bytes(indexed ? width : width * 3);
    for (std::int32_t y = 0; y < rows.height(); ++y) {
        rows.draw_row(y, row.data());
        std::uint8_t* b = bytes.data();
        if (indexed) {
            for (const std::uint32_t i : row)
                *b++ = static_cast<std::uint8_t>(i);
        } else {
            rgb_of_row(row, colours, b);
        }
        if (!put_row(w, bytes.data()))
            return false;
    }
    return end_png(w);
}

// Draws the picture and writes its PNG bytes to out, row by row. The rows are drawn twice: first
// to find every colour the picture has, then to write them, as indices into those colours when
// there are at most 256 of them. A failure for want of memory throws std::bad_alloc.
bool encode_png(PictureRows& rows, TextOut& out) {
    PngMemory memory;
    const bool encoded = encode_png_rows(rows, out, memory);
    if (!encoded && memory.ran_out)
        throw std::bad_alloc();
    return encoded;
}

#else

void put_bytes(void* context, void* data, int size) {
    static_cast<TextOut*>(context)->put_bytes(
        std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)));
}

// Draws the whole picture and writes its PNG bytes to out with stb's writer.
bool encode_png(PictureRows& rows, TextOut& out) {
    const auto width = static_cast<std::size_t>(rows.width());
    std::vector<std::uint8_t> rgb(width * static_cast<std::size_t>(rows.height()) * 3);
    std::vector<std::uint32_t> row(width);
    std::uint8_t* b = rgb.data();
    for (std::int32_t y = 0; y < rows.height(); ++y) {
        rows.draw_row(y, row.data());
        b = rgb_of_row(row, rows.colours(), b);
    }
    return stbi_write_png_to_func(put_bytes, &out, rows.width(), rows.height(), 3, rgb.data(),
                                  rows.width() * 3) != 0;
}

#endif

}  // namespace

std::string picture_path(const std::string& document_path) {
    return document_path + ".png";
}

bool write_document_picture(bool scenario, const YORLData& model, const std::string& document_path,
                            std::int32_t fit, FileOps& ops, std::string& reason) {
    const std::string target = picture_path(document_path);
    PictureOptions options;
    options.scenario = scenario;
    options.fit = fit;
    // The tables of a picture grow with the map's marks: a picture that does not fit in memory
    // is not written, and says so, like one the disk refuses (the encoding itself runs inside
    // write_output_file, which answers the same).
    std::optional<PictureRows> rows;
    try {
        rows.emplace(model, options);
    } catch (const std::bad_alloc&) {
        reason = target + " not written: out of memory";
        return false;
    }
    if (rows->empty()) {
        reason = kNoPictureReason;
        return false;
    }
    bool encoded = true;
    std::error_code error;
    const bool written = write_output_file(
        target,
        [&](TextOut& out) {
            encoded = encode_png(*rows, out);
            if (!encoded)
                out.fail();
        },
        ops, &error);
    if (!written) {
        reason = target + " not written: " +
                 (encoded ? output_failure_reason(error) : "the picture could not be encoded");
    }
    return written;
}
