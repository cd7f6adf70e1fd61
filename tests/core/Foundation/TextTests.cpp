/*
 * Checks that cutting a string to a byte limit backs up to a character boundary instead of leaving
 * part of a UTF-8 character.
 */
#include "Foundation/Text.hpp"

#include <gtest/gtest.h>

using namespace korvane;

TEST(TextTest, AUtf8PrefixNeverSplitsACharacter) {
    const std::string euros = "ab\u20ac\u20ac"; // 2 + 3 + 3 bytes
    struct Case {
        std::size_t maxBytes;
        std::string expected;
    };
    // The second euro sign fills bytes 5 to 7, so limit 7 backs up to 5.
    for (const Case& c : {Case{100, euros}, Case{8, euros}, Case{7, "ab\u20ac"}, Case{5, "ab\u20ac"},
                          Case{4, "ab"}, Case{2, "ab"}, Case{0, ""}}) {
        EXPECT_EQ(utf8Prefix(euros, c.maxBytes), c.expected) << c.maxBytes;
    }
    // A four-byte character, and bytes that are no UTF-8: cut where asked.
    EXPECT_EQ(utf8Prefix("\U0001F600x", 3), "");
    EXPECT_EQ(utf8Prefix("\x80\x80\x80\x80\x80", 4), "\x80\x80\x80\x80");
}
