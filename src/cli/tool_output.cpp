// A path as the tool's lines show it, and a report as standard output receives it.
#include "cli/tool_output.h"

#include "model/report_text.h"

std::string path_for_terminal(std::string_view path) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(path.size());
    const auto escape = [&](unsigned char byte) {
        shown += "\\x";
        shown += kDigits[byte >> 4];
        shown += kDigits[byte & 0xF];
    };
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            escape(byte);
        } else if (byte == 0xC2 && i + 1 < path.size() &&
                   static_cast<unsigned char>(path[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(path[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: a terminal takes some of them for the start of a command.
            escape(byte);
            escape(static_cast<unsigned char>(path[++i]));
        } else {
            shown += path[i];
        }
    }
    return shown;
}

std::string with_paths_for_terminal(std::string_view text,
                                    std::initializer_list<std::string_view> paths) {
    std::string shown(text);
    for (const std::string_view path : paths) {
        const std::string escaped = path_for_terminal(path);
        if (path.empty() || escaped == path)
            continue;
        // The escaped path holds no control character, so it never holds the path again.
        std::string replaced;
        std::size_t from = 0;
        for (std::size_t at; (at = shown.find(path, from)) != std::string::npos;
             from = at + path.size()) {
            replaced.append(shown, from, at - from);
            replaced += escaped;
        }
        replaced.append(shown, from);
        shown = std::move(replaced);
    }
    return shown;
}

std::string report_output(std::string_view report, const std::string& path, bool named,
                          bool first) {
    std::string out;
    if (named) {
        if (!first)
            out += kOutputLineBreak;
        out += "==> " + path_for_terminal(path) + " <==";
        out += kOutputLineBreak;
    }
    out += with_line_breaks(report, kOutputLineBreak);
    out += kOutputLineBreak;
    return out;
}
