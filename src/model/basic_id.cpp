// The document text of a unit type code.
#include "model/basic_id.h"

#include "model/zero_text.h"

namespace {

struct Renamed {
    BasicId code;
    const char* text;
};

// Codes written under another name than their own characters.
constexpr Renamed kRenamed[] = {
    {ID_NONE, "NE"}, {ID_DD, "DE"}, {BasicId("ST"), "AS"}, {BasicId("SC"), "AC"}};

}  // namespace

std::string code_text(BasicId code) {
    for (const Renamed& r : kRenamed) {
        if (r.code == code)
            return r.text;
    }
    const char chars[2] = {static_cast<char>(code.value() >> 8),
                           static_cast<char>(code.value() & 0xFF)};
    return std::string(text_to_zero(std::string_view(chars, 2)));
}
