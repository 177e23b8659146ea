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
