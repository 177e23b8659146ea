// PNG files through stb's image writer. This file holds the writer's implementation, and only
// this one.
#include "picture/png_file.h"

#include <string_view>

#include "model/conversion.h"
#include "writer/output_file.h"

#ifdef YORL_PICTURE_ZLIB
#include <zlib.h>

#include <cstdlib>

namespace {

// Where zlib is at hand, the compressor stb's PNG writer calls is zlib's deflate at its fastest
// level (stb's own takes most of the time of a large map's picture), into a buffer of stb's
// allocator that grows as the output does (map pictures compress well).
unsigned char* deflate_fast(unsigned char* data, int data_len, int* out_len, int /*quality*/) {
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
        return nullptr;
    std::size_t capacity = static_cast<std::size_t>(data_len) / 16 + 4096;
    auto* out = static_cast<unsigned char*>(std::malloc(capacity));
    stream.next_in = data;
    stream.avail_in = static_cast<uInt>(data_len);
    std::size_t used = 0;
    int status = Z_OK;
    while (out != nullptr) {
        stream.next_out = out + used;
        stream.avail_out = static_cast<uInt>(capacity - used);
        status = deflate(&stream, Z_FINISH);
        used = capacity - stream.avail_out;
        if (status != Z_OK && status != Z_BUF_ERROR)
            break;
        capacity *= 2;
        auto* grown = static_cast<unsigned char*>(std::realloc(out, capacity));
        if (grown == nullptr) {
            std::free(out);
            out = nullptr;
        } else {
            out = grown;
        }
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        std::free(out);
        return nullptr;
    }
    *out_len = static_cast<int>(used);
    return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS deflate_fast
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

void append_bytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

}  // namespace

std::string png_bytes(const Picture& picture) {
    std::string bytes;
    if (picture.width <= 0 || picture.height <= 0)
        return bytes;
    if (stbi_write_png_to_func(append_bytes, &bytes, picture.width, picture.height, 3,
                               picture.rgb.data(), picture.width * 3) == 0) {
        bytes.clear();
    }
    return bytes;
}

bool write_png_file(const std::string& target, const Picture& picture, FileOps& ops,
                    std::string& reason) {
    std::string bytes = png_bytes(picture);
    if (bytes.empty()) {
        reason = "the picture could not be encoded";
        return false;
    }
    std::error_code error;
    const bool written = write_output_file(
        target, [&](TextOut& out) { out.put_bytes(bytes); }, ops, &error);
    if (!written)
        reason = output_failure_reason(error);
    return written;
}

std::string picture_path(const std::string& document_path) {
    return document_path + ".png";
}

bool write_document_picture(bool scenario, const YORLData& model, const std::string& document_path,
                            std::int32_t fit, FileOps& ops, std::string& reason) {
    PictureOptions options;
    options.scenario = scenario;
    options.fit = fit;
    const std::optional<Picture> picture = draw_picture(model, options, &reason);
    if (!picture)
        return false;
    const std::string target = picture_path(document_path);
    if (!write_png_file(target, *picture, ops, reason)) {
        reason = target + " not written: " + reason;
        return false;
    }
    return true;
}
