// PNG files through stb's image writer. This file holds the writer's implementation, and only
// this one.
#include "picture/png_file.h"

#include <string_view>

#include "model/conversion.h"
#include "writer/output_file.h"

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
