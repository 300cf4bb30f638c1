#include <gtest/gtest.h>

#include "common/EnumTable.h"

namespace {

TEST(EnumTable, TextsMatchExactlyAndUnknownsGiveTheUndefinedMember)
{
    const models::EnumTable table{{1, "read"}, {2, "write"}, {3, "action"}};
    struct Case {
        const char* text;
        int32_t value;
    };
    for (const Case& c : {Case{"read", 1}, Case{"write", 2}, Case{"action", 3}, Case{"Write", 0}, Case{"", 0},
                          Case{" read", 0}}) {
        EXPECT_EQ(table.fromText(c.text), c.value) << c.text;
    }
    for (const Case& c : {Case{"read", 1}, Case{"action", 3}, Case{"", 0}, Case{"", 4}, Case{"", -2}}) {
        EXPECT_EQ(table.toText(c.value), c.text) << c.value;
    }
}

}  // namespace
