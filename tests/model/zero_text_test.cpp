// A text stored in a fixed field or a counted string ends at its first zero byte.
#include "model/zero_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(zero_text, ends_at_the_first_zero_byte_or_the_stored_bytes) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"Paris\0\0\0"s, "Paris"}, {"Paris"s, "Paris"}, {"\0Paris"s, ""},
        {"a\0b\0"s, "a"},          {""s, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_to_zero(c.bytes), c.text) << c.text;
    // A view of no bytes at all, as a list with no entries gives.
    EXPECT_EQ(text_to_zero(std::string_view()), std::string_view());
}
