// The name table: lowest empty slot first, reuse of freed slots, "Unknown" for no name.
#include "varn/name_table.h"

#include <gtest/gtest.h>

#include <string>

TEST(varn_name_table, takes_the_lowest_empty_slot) {
    NameTable t;
    EXPECT_EQ(add_name(t, "a"), 0);
    EXPECT_EQ(add_name(t, "b"), 1);
    EXPECT_EQ(add_name(t, "c"), 2);
    EXPECT_EQ(add_name(t, "d"), 3);
    free_name(t, 2);
    free_name(t, 0);
    EXPECT_EQ(add_name(t, "e"), 0);
    EXPECT_EQ(add_name(t, "f"), 2);
    EXPECT_EQ(add_name(t, "g"), 4);
    EXPECT_EQ(get_name(t, 0), "e");
    EXPECT_EQ(get_name(t, 1), "b");
    EXPECT_EQ(get_name(t, 2), "f");
}

TEST(varn_name_table, free_ignores_what_is_not_a_name) {
    NameTable t;
    add_name(t, "a");
    add_name(t, "b");
    free_name(t, NO_NAME);
    free_name(t, 7);
    free_name(t, 1);
    free_name(t, 1);  // already empty: freed once only
    EXPECT_EQ(add_name(t, "c"), 1);
    EXPECT_EQ(add_name(t, "d"), 2);
}

TEST(varn_name_table, unknown_for_no_name_and_empty_slots) {
    NameTable t;
    add_name(t, "Rome");
    add_name(t, "");
    add_name(t, "Ur");
    free_name(t, 2);
    EXPECT_EQ(get_name(t, 0), "Rome");
    EXPECT_EQ(get_name(t, 1), "");
    EXPECT_EQ(get_name(t, 2), "Unknown");
    EXPECT_EQ(get_name(t, 3), "Unknown");
    EXPECT_EQ(get_name(t, NO_NAME), "Unknown");
}

TEST(varn_name_table, holds_65500_names) {
    NameTable t;
    for (std::size_t i = 0; i < kNameSlots; ++i) {
        ASSERT_EQ(add_name(t, "n"), i);
    }
    EXPECT_EQ(add_name(t, "one too many"), NO_NAME);
    free_name(t, 40000);
    EXPECT_EQ(add_name(t, "again"), 40000);
    EXPECT_EQ(get_name(t, 40000), "again");
    EXPECT_EQ(add_name(t, "full"), NO_NAME);
}

TEST(varn_name_table, free_all_empties_every_slot) {
    NameTable t;
    add_name(t, "a");
    add_name(t, "b");
    free_name(t, 0);
    free_all_names(t);
    EXPECT_EQ(get_name(t, 1), "Unknown");
    EXPECT_EQ(add_name(t, "c"), 0);
    EXPECT_EQ(add_name(t, "d"), 1);
}

TEST(varn_name_table, every_slot_keeps_its_own_text_as_the_table_grows) {
    // Texts of every length up to 255, zero bytes inside included, one after another in the
    // table's buffer, far past the room made for them first; slots freed and taken again get
    // their new texts and leave the others be.
    NameTable t;
    EXPECT_TRUE(reserve_names(t, 100, 64));
    auto text_of = [](std::size_t i, char tag) {
        std::string text(i % 256, tag);
        text += std::to_string(i);
        if (i % 3 == 0)
            text += std::string("\0z", 2);
        return text;
    };
    constexpr std::size_t kCount = 20000;
    for (std::size_t i = 0; i < kCount; ++i)
        ASSERT_EQ(add_name(t, text_of(i, 'a')), i);
    for (std::size_t i = 0; i < kCount; i += 7)
        free_name(t, static_cast<std::uint16_t>(i));
    for (std::size_t i = 0; i < kCount; i += 7)
        ASSERT_EQ(add_name(t, text_of(i, 'b')), i);
    for (std::size_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(get_name(t, static_cast<std::uint16_t>(i)), text_of(i, i % 7 == 0 ? 'b' : 'a'))
            << "slot " << i;
    }
}
