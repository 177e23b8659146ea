// The bounded report text that every conversion command fills for the dialog's report box.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// At most 20480 bytes with the terminator: text past 20479 bytes is cut off. Zero bytes are
/// never stored, so the text always reads whole as a C string.
class ReportText {
  public:
    static constexpr std::size_t kCapacity = 20480;
    static constexpr std::size_t kMaxLength = kCapacity - 1;

    void assign(std::string_view text) {
        text_.clear();
        append(text);
    }
    void append(std::string_view text) {
        for (char c : text) {
            if (text_.size() == kMaxLength)
                return;
            if (c != '\0')
                text_.push_back(c);
        }
    }
    void clear() { text_.clear(); }
    const std::string& str() const { return text_; }
    const char* c_str() const { return text_.c_str(); }
    std::size_t size() const { return text_.size(); }

  private:
    std::string text_;
};

/// text with every line break, "\r\n" or a lone "\n", written as line_break: the Windows dialog
/// shows reports with "\r\n", the command-line tool prints them with the system's line break.
inline std::string with_line_breaks(std::string_view text, std::string_view line_break) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += line_break;
            ++i;
        } else if (text[i] == '\n') {
            out += line_break;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}
