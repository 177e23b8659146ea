// The web edition's module: the calls the page's worker makes, one batch and one file at a time,
// with every text handed over as JSON and each document's bytes read straight from the module's
// memory.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_batch.h"
#include "web/web_batch.h"

namespace {

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void append_field(std::string& out, std::string_view name, std::string_view value) {
    if (out.size() > 1)
        out += ',';
    append_json_string(out, name);
    out += ':';
    append_json_string(out, value);
}

void append_number(std::string& out, std::string_view name, std::uint64_t value) {
    if (out.size() > 1)
        out += ',';
    append_json_string(out, name);
    out += ':';
    out += std::to_string(value);
}

// An item with its description for the page.
struct ItemBox {
    WebItem item;
    std::string json;
};

std::string item_json(const WebItem& item) {
    std::string out = "{";
    append_field(out, "line", item.line);
    append_field(out, "name", item.name);
    append_number(out, "converted", item.converted ? 1 : 0);
    append_number(out, "failed", item.failed ? 1 : 0);
    append_field(out, "report", item.report);
    append_field(out, "output", item.output);
    append_number(out, "warningCount", item.warning_count);
    append_field(out, "warningsText", item.warnings_text);
    append_field(out, "maskNote", item.mask_note);
    append_field(out, "loadError", item.load_error);
    append_field(out, "reason", item.reason);
    append_field(out, "documentName", item.document_name);
    append_field(out, "messages", item.messages);
    out += ",\"warnings\":[";
    for (std::size_t i = 0; i < item.warnings.size(); ++i) {
        if (i > 0)
            out += ',';
        append_json_string(out, item.warnings[i]);
    }
    out += "]}";
    return out;
}

// A text the page frees with _free.
char* handed_over(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

// The page's side of a picture: its size and legend, then each row of RGBA pixels.
EM_JS(void, yorl_picture_begin, (int width, int height, const char* legend, int reduced), {
    if (Module.onPictureBegin)
        Module.onPictureBegin(width, height, JSON.parse(UTF8ToString(legend)), reduced != 0);
});
EM_JS(void, yorl_picture_row, (int y, const std::uint8_t* rgba, int width), {
    if (Module.onPictureRow)
        Module.onPictureRow(y, HEAPU8.subarray(rgba, rgba + width * 4));
});

// The page's side of a document: its size, then its pieces in order.
EM_JS(void, yorl_document_begin, (double size), {
    if (Module.onDocumentBegin)
        Module.onDocumentBegin(size);
});
EM_JS(void, yorl_document_piece, (const char* bytes, int size), {
    if (Module.onDocumentPiece)
        Module.onDocumentPiece(HEAPU8.subarray(bytes, bytes + size));
});
EM_JS(void, yorl_document_end, (), {
    if (Module.onDocumentEnd)
        Module.onDocumentEnd();
});

namespace {

void hand_over_document(const MemoryFile& document) {
    yorl_document_begin(static_cast<double>(document.size()));
    for (const std::string& piece : document.pieces)
        yorl_document_piece(piece.data(), static_cast<int>(piece.size()));
    yorl_document_end();
}

}  // namespace

extern "C" {

/// An empty list of dropped items; null when memory ran out.
EMSCRIPTEN_KEEPALIVE std::vector<WebDropped>* yorl_dropped_new() {
    return new (std::nothrow) std::vector<WebDropped>;
}

/// Adds a dropped item: the path its user knows it by, and the folder it is kept in. False
/// when memory ran out.
EMSCRIPTEN_KEEPALIVE int yorl_dropped_add(std::vector<WebDropped>* dropped, const char* root,
                                          const char* path) {
    try {
        dropped->push_back({root, path});
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

/// A batch of the dropped items (the list is freed); null when memory ran out.
EMSCRIPTEN_KEEPALIVE WebBatch* yorl_batch_begin(std::vector<WebDropped>* dropped,
                                                int map_from_scenario) {
    const std::unique_ptr<std::vector<WebDropped>> owned(dropped);
    try {
        return new WebBatch(std::move(*owned), map_from_scenario != 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

/// Fails the file kept at path with reason instead of converting it; 0 when memory ran out.
EMSCRIPTEN_KEEPALIVE int yorl_batch_fail_file(WebBatch* batch, const char* path,
                                              const char* reason) {
    try {
        batch->fail_file(path, reason);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

EMSCRIPTEN_KEEPALIVE int yorl_batch_size(const WebBatch* batch) {
    return static_cast<int>(batch->size());
}

/// The batch's caption, for the page to free.
EMSCRIPTEN_KEEPALIVE char* yorl_batch_caption(const WebBatch* batch) {
    return handed_over(batch->caption());
}

/// The name the line of the item at index shows, for the page to free.
EMSCRIPTEN_KEEPALIVE char* yorl_batch_name(const WebBatch* batch, int index) {
    return handed_over(batch->shown_name(static_cast<std::size_t>(index)));
}

}  // extern "C"

namespace {

// The item at index converted by convert (its picture, within most_width x most_height pixels
// when they are not 0, to the page when picture is not 0), or null when memory ran out.
template <typename Convert>
ItemBox* converted_item(int index, int picture, int most_width, int most_height,
                        const Convert& convert) {
    try {
        auto box = std::make_unique<ItemBox>();
        std::int32_t picture_width = 0;
        WebPictureSink rows{
            [](const std::string&, const MemoryFile& bytes) { hand_over_document(bytes); },
            [&picture_width](std::int32_t width, std::int32_t height,
                             const std::vector<LegendEntry>& legend, bool reduced) {
                picture_width = width;
                std::string out = "[";
                for (const LegendEntry& entry : legend) {
                    if (out.size() > 1)
                        out += ',';
                    char colour[16];
                    std::snprintf(colour, sizeof colour, "\"#%02x%02x%02x\"", entry.colour.r,
                                  entry.colour.g, entry.colour.b);
                    out += "{\"colour\":";
                    out += colour;
                    out += ",\"meaning\":";
                    append_json_string(out, entry.meaning);
                    out += '}';
                }
                out += ']';
                yorl_picture_begin(width, height, out.c_str(), reduced ? 1 : 0);
            },
            [&picture_width](std::int32_t y, const std::uint8_t* rgba) {
                yorl_picture_row(y, rgba, picture_width);
            }};
        rows.most_width = most_width;
        rows.most_height = most_height;
        box->item = convert(static_cast<std::size_t>(index), picture != 0 ? &rows : nullptr);
        box->json = item_json(box->item);
        return box.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

extern "C" {

/// The item at index converted (its picture to the page when picture is not 0, within
/// most_width x most_height pixels when they are not 0), or null when memory ran out.
EMSCRIPTEN_KEEPALIVE ItemBox* yorl_batch_convert(WebBatch* batch, int index, int picture,
                                                 int most_width, int most_height) {
    return converted_item(
        index, picture, most_width, most_height,
        [batch](std::size_t i, const WebPictureSink* sink) { return batch->convert(i, sink); });
}

/// The item at index converted once more, its picture to the page at the size the tool draws
/// it (the summary's counts as they were), or null when memory ran out.
EMSCRIPTEN_KEEPALIVE ItemBox* yorl_batch_convert_again(WebBatch* batch, int index) {
    return converted_item(index, 1, 0, 0, [batch](std::size_t i, const WebPictureSink* sink) {
        return batch->convert_again(i, sink);
    });
}

EMSCRIPTEN_KEEPALIVE const char* yorl_item_json(const ItemBox* box) {
    return box->json.c_str();
}
/// Hands the item's document to the page (onDocumentBegin, onDocumentPiece, onDocumentEnd).
EMSCRIPTEN_KEEPALIVE void yorl_item_document(const ItemBox* box) {
    hand_over_document(box->item.document);
}
EMSCRIPTEN_KEEPALIVE void yorl_item_free(ItemBox* box) {
    delete box;
}

/// The summary line when the batch stopped before item next, for the page to free.
EMSCRIPTEN_KEEPALIVE char* yorl_batch_summary(const WebBatch* batch, int next) {
    return handed_over(batch->summary(static_cast<std::size_t>(next)));
}

EMSCRIPTEN_KEEPALIVE void yorl_batch_end(WebBatch* batch) {
    delete batch;
}

/// The summary line of a batch stopped inside a file (the module that converted it was ended),
/// from the outcomes the page kept, for the page to free.
EMSCRIPTEN_KEEPALIVE char* yorl_summary(int converted, int with_warnings, int failed, int skipped,
                                        int not_reached) {
    const auto count = [](int n) { return static_cast<std::size_t>(n < 0 ? 0 : n); };
    return handed_over(batch_summary({count(converted), count(with_warnings), count(failed),
                                      count(skipped), count(not_reached)}));
}

}  // extern "C"
