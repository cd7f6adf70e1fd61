/*
 * Checks a set of URLs that treats different spellings of one path as the same member. A quick
 * test on the text is held against full standardizing, then the set is built, extended and queried
 * with unstandardized spellings.
 */
#include "Utilities/StandardizedUrlSet.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// The quick test must agree with standardizing: a text it calls standardized comes back unchanged.
TEST(StandardizedUrlSet, TakesAsTheyStandOnlyTextsThatStandardizingLeavesAlone) {
    const char* texts[] = {"file:///Applications/Mail.app/",
                           "file:///",
                           "file://localhost/Users/me/a%20b.txt",
                           "https://example.org/wiki?page=./x#../y",
                           "file:///Applications/./Mail.app/",
                           "file:///Applications/Utilities/../Mail.app/",
                           "file:///Applications//Mail.app/",
                           "file:///Applications/Mail.app/.",
                           "file:///Applications/Mail.app/..",
                           "file:///Users/me/.hidden/",
                           "mailto:someone"};
    for (const char* text : texts) {
        const Url url = *Url::parse(text);
        // The expected value is computed from standardized(), so a disagreement in either
        // direction fails, including a standardized text that the quick test turns down.
        EXPECT_EQ(StandardizedUrlSet::isStandardized(text), url.standardized() == url) << text;
    }
}

TEST(StandardizedUrlSet, MatchesUrlsByTheirStandardizedForm) {
    StandardizedUrlSet set{*Url::parse("file:///Applications/Utilities/../Mail.app/"),
                           *Url::parse("file:///Applications/Notes.app/")};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.contains(*Url::parse("file:///Applications/Mail.app/")));
    EXPECT_TRUE(set.contains(*Url::parse("file:///Applications/./Notes.app/")));
    // The trailing slash is part of the standardized form, so the same path without it is another
    // URL.
    EXPECT_FALSE(set.contains(*Url::parse("file:///Applications/Notes.app")));
    set.insert(*Url::parse("file:///Applications/Maps.app/"));
    // Both sides are standardized: here the query has the doubled slash, while above the stored
    // member had the "..".
    EXPECT_TRUE(set.contains(*Url::parse("file:///Applications//Maps.app/")));
    EXPECT_FALSE(StandardizedUrlSet{}.contains(*Url::parse("file:///")));
}

} // namespace
