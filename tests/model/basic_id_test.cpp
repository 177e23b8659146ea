// Unit type codes and their document texts.
#include "model/basic_id.h"

#include <gtest/gtest.h>

#include <string>

TEST(basic_id, made_from_text_number_and_nothing) {
    EXPECT_EQ(BasicId("CI").value(), 0x4349);
    EXPECT_EQ(BasicId("C").value(), 0x4300);
    EXPECT_EQ(BasicId(static_cast<const char*>(nullptr)).value(), 0xFFFF);
    EXPECT_EQ(BasicId().value(), 0xFFFF);
    EXPECT_EQ(BasicId("\xE9\xFF").value(), 0xE9FF);  // bytes taken as unsigned
    EXPECT_EQ(BasicId(65536u + 0x4349u), ID_CI);     // only the low 16 bits count
    EXPECT_EQ(BasicId(-1).value(), 0xFFFF);
}

TEST(basic_id, code_text_of_the_table_and_its_renamed_codes) {
    const struct {
        const char* code;
        const char* text;
    } cases[] = {{"CI", "CI"}, {"IN", "IN"}, {"DD", "DE"}, {"ST", "AS"}, {"SC", "AC"},
                 {"AC", "AC"}, {"FG", "FG"}, {"SP", "SP"}, {"GE", "GE"}, {"XY", "XY"}};
    for (const auto& c : cases)
        EXPECT_EQ(code_text(BasicId(c.code)), c.text) << c.code;
    EXPECT_EQ(code_text(BasicId()), "NE");
}

TEST(basic_id, code_text_ends_at_the_first_zero_byte) {
    EXPECT_EQ(code_text(BasicId(0x4100u)), "A");
    EXPECT_EQ(code_text(BasicId(0x0041u)), "");  // a zero first byte: the empty text
    EXPECT_EQ(code_text(BasicId(0u)), "");
    EXPECT_EQ(code_text(BasicId(0xFF00u)), "\xFF");
    EXPECT_EQ(code_text(BasicId(0x0A0Au)), "\n\n");  // any other byte is kept as it is
    for (std::uint32_t v = 0; v < 65536; ++v) {
        const std::string text = code_text(BasicId(v));
        ASSERT_LE(text.size(), 2u);
        ASSERT_EQ(text.find('\0'), std::string::npos) << v;
    }
}
