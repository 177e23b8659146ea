// A message sink for tests: keeps every VARN warning and load error in the order they came.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "varn/message_sink.h"

namespace test_support {

class RecordingSink : public MessageSink {
  public:
    /// A warning has check, file and line; a load error has caption and text.
    struct Message {
        bool is_warning = false;
        std::string check;
        std::string file;
        int line = 0;
        std::string caption;
        std::string text;
    };
    std::vector<Message> messages;

    void warning(std::string_view check, std::string_view file, int line) override {
        messages.push_back({true, std::string(check), std::string(file), line, {}, {}});
    }
    void load_error(std::string_view caption, std::string_view text) override {
        messages.push_back({false, {}, {}, 0, std::string(caption), std::string(text)});
    }

    /// The check texts of the warnings, in order.
    std::vector<std::string> checks() const {
        std::vector<std::string> texts;
        for (const Message& m : messages) {
            if (m.is_warning)
                texts.push_back(m.check);
        }
        return texts;
    }
    /// The texts of the load errors, in order.
    std::vector<std::string> load_errors() const {
        std::vector<std::string> texts;
        for (const Message& m : messages) {
            if (!m.is_warning)
                texts.push_back(m.text);
        }
        return texts;
    }
    void clear() { messages.clear(); }
};

/// A message sink that drops every message (benchmarks).
class DiscardingSink : public MessageSink {
  public:
    void warning(std::string_view, std::string_view, int) override {}
    void load_error(std::string_view, std::string_view) override {}
};

}  // namespace test_support
