// The text a consistency warning is shown with.
#include "varn/message_sink.h"

std::string assertion_text(std::string_view check, std::string_view file, int line) {
    std::string text = "Assertion Failed:\n";
    text += check;
    text += "\nFile ";
    text += file;
    text += ", line ";
    text += std::to_string(line);
    return text;
}
