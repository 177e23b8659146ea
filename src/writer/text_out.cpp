// Buffered text-mode output with line-feed translation and a sticky error.
#include "writer/text_out.h"

#include <fmt/compile.h>

#include <cstring>

#include "platform/std_compat.h"

TextOut::TextOut(ByteSink& sink)
    : sink_(sink), buffer_(make_array_for_overwrite<char>(kBufferSize)) {}

void TextOut::drain() {
    if (used_ == 0)
        return;
    // After the first failure nothing more is handed over: the output is lost anyway and a
    // failing sink must not be asked again for every later block.
    if (!failed_ && !sink_.write(buffer_.get(), used_))
        failed_ = true;
    used_ = 0;
}

void TextOut::put_raw_in_parts(std::string_view text) {
    while (!text.empty()) {
        if (used_ == kBufferSize)
            drain();
        const std::size_t n = std::min(text.size(), kBufferSize - used_);
        std::memcpy(buffer_.get() + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void TextOut::put_int(std::int64_t value) {
    char* p = reserve(kNumberRoom);
    used_ += static_cast<std::size_t>(fmt::format_to(p, FMT_COMPILE("{}"), value) - p);
}

void TextOut::put(std::string_view text) {
    while (!text.empty()) {
        const auto* nl = static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
        if (nl == nullptr) {
            put_raw(text);
            return;
        }
        const auto before = static_cast<std::size_t>(nl - text.data());
        put_raw(text.substr(0, before));
        put_raw("\r\n");
        text.remove_prefix(before + 1);
    }
}

bool TextOut::flush() {
    drain();
    return !failed_;
}
