// Two-character unit type codes and the text each is written as in the documents.
#pragma once

#include <cstdint>
#include <string>

/// A unit type code: first character in the high byte, second in the low byte; 0xFFFF is none.
class BasicId {
  public:
    constexpr BasicId() = default;
    /// Keeps the low 16 bits: this is how a 32-bit code read from a KOLT file becomes a code.
    constexpr explicit BasicId(std::uint32_t number) : value_(static_cast<std::uint16_t>(number)) {}
    constexpr explicit BasicId(int number) : BasicId(static_cast<std::uint32_t>(number)) {}
    /// A null text is no code; a one-character text gives its character times 256.
    constexpr explicit BasicId(const char* text) {
        if (text != nullptr) {
            const auto first = static_cast<unsigned char>(text[0]);
            const auto second = first == 0 ? 0u : static_cast<unsigned char>(text[1]);
            value_ = static_cast<std::uint16_t>(first * 256u + second);
        }
    }

    constexpr std::uint16_t value() const { return value_; }

    friend constexpr bool operator==(BasicId a, BasicId b) = default;

  private:
    std::uint16_t value_ = 0xFFFF;
};

inline constexpr BasicId ID_NONE{};
inline constexpr BasicId ID_CI{"CI"};
inline constexpr BasicId ID_IN{"IN"};
inline constexpr BasicId ID_AR{"AR"};
inline constexpr BasicId ID_FI{"FI"};
inline constexpr BasicId ID_BO{"BO"};
inline constexpr BasicId ID_TR{"TR"};
inline constexpr BasicId ID_DD{"DD"};
inline constexpr BasicId ID_BB{"BB"};
inline constexpr BasicId ID_CR{"CR"};
inline constexpr BasicId ID_SS{"SS"};
inline constexpr BasicId ID_AB{"AB"};
inline constexpr BasicId ID_AC{"AC"};
inline constexpr BasicId ID_FG{"FG"};
inline constexpr BasicId ID_SP{"SP"};

/// The text written into a document for a code: "NE" for none, the renamed codes DD, ST and SC
/// under their document names, and any other code as its own two characters up to the first zero
/// byte (so a code with a zero low byte gives one character, one with a zero high byte none).
std::string code_text(BasicId code);
