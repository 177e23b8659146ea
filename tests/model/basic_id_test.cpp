// Unit type codes and their document texts.
#include "model/basic_id.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(basic_id, made_from_text_number_and_nothing) {
    EXPECT_EQ(BasicId("CI").value(), 0x4349);
    EXPECT_EQ(BasicId("CI").first_char(), 'C');
    EXPECT_EQ(BasicId("CI").second_char(), 'I');
    EXPECT_EQ(BasicId("C").value(), 0x4300);
    EXPECT_EQ(BasicId(static_cast<const char*>(nullptr)).value(), 0xFFFF);
    EXPECT_EQ(BasicId().value(), 0xFFFF);
    EXPECT_EQ(BasicId("\xE9\xFF").value(), 0xE9FF);  // bytes taken as unsigned
    EXPECT_EQ(BasicId(65536u + 0x4349u).same_as(ID_CI), 1);
    EXPECT_EQ(BasicId(-1).value(), 0xFFFF);
}

TEST(basic_id, differs_from_is_the_negation_of_same_as) {
    const BasicId codes[] = {ID_CI, ID_IN, BasicId(), BasicId(0u), BasicId("DD")};
    for (BasicId a : codes) {
        for (BasicId b : codes) {
            EXPECT_EQ(a.differs_from(b), 1 - a.same_as(b));
            EXPECT_EQ(a.same_as(b), a.value() == b.value() ? 1 : 0);
        }
    }
}

TEST(basic_id, code_text_of_the_table_and_its_renamed_codes) {
    const struct {
        const char* code;
        const char* text;
    } cases[] = {{"CI", "CI"}, {"IN", "IN"}, {"DD", "DE"}, {"ST", "AS"}, {"SC", "AC"},
                 {"AC", "AC"}, {"FG", "FG"}, {"SP", "SP"}, {"GE", "GE"}, {"XY", "XY"}};
    for (const auto& c : cases) EXPECT_EQ(code_text(BasicId(c.code)), c.text) << c.code;
    EXPECT_EQ(code_text(BasicId()), "NE");
}

TEST(basic_id, code_text_ends_at_the_first_zero_byte) {
    EXPECT_EQ(code_text(BasicId(0x4100u)), "A");
    EXPECT_EQ(code_text(BasicId(0x0041u)), "");
    EXPECT_EQ(code_text(BasicId(0u)), "");
    for (std::uint32_t v = 0; v < 65536; ++v) {
        const std::string_view text = code_text(BasicId(v));
        ASSERT_LE(text.size(), 2u);
        ASSERT_EQ(text.find('\0'), std::string_view::npos) << v;
    }
}

TEST(basic_id, code_text_is_one_stable_text_per_code) {
    // Repeated calls hand back the same storage: nothing is made per call.
    const std::string_view first = code_text(BasicId("QZ"));
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(code_text(BasicId("QZ")).data(), first.data());
}
