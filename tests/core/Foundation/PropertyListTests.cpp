#include "Foundation/PropertyList.hpp"
#include "SimUserDefaults.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A binary list holding the single value `true`: header, one object, offset table, trailer.
Bytes binaryTrue() {
    Bytes b = bytesOf("bplist00");
    b.push_back(0x09); // true
    b.push_back(0x08); // offset table: object 0 at byte 8
    Bytes trailer(32, 0);
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // object reference size
    trailer[15] = 1; // one object
    trailer[31] = 9; // offset table at byte 9
    b.insert(b.end(), trailer.begin(), trailer.end());
    return b;
}

} // namespace

TEST(PropertyList, XmlRoundTripKeepsTypesApart) {
    const PropertyValue value = PropertyDictionary{
        {"autohide", true},
        {"tilesize", std::int64_t{48}},
        {"autohide-delay", 0.5},
        {"orientation", "bottom"},
        {"blob", Bytes{1, 2, 3}},
        {"apps", PropertyArray{PropertyDictionary{{"x", std::int64_t{-3}}}, PropertyValue(1.0)}},
    };
    const std::string xml = writePropertyListXml(value);
    const auto back = readPropertyList(bytesOf(xml));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value);
    const auto& dict = *back->get<PropertyDictionary>();
    EXPECT_TRUE(dict.at("autohide").is<bool>());
    EXPECT_TRUE(dict.at("tilesize").is<std::int64_t>());
    EXPECT_TRUE(dict.at("autohide-delay").is<double>());
}

TEST(PropertyList, ReadsBinaryAndRejectsDamagedInput) {
    EXPECT_EQ(readPropertyList(binaryTrue()), PropertyValue(true));
    Bytes truncated = binaryTrue();
    truncated.resize(truncated.size() - 5);
    for (const Bytes& bad : {truncated, bytesOf("bplist00"), bytesOf("<plist><dict><key>a</key>"), Bytes{},
                             bytesOf("\xff\xfe garbage")}) {
        EXPECT_EQ(readPropertyList(bad), std::nullopt);
    }
}

TEST(UserDefaults, TypedReadsFollowThePlatformConversions) {
    SimUserDefaults defaults;
    defaults.set("b", true);
    defaults.set("i", std::int64_t{3});
    defaults.set("d", 0.0);
    defaults.set("yes", "YES");
    defaults.set("num", "2.5");
    defaults.set("data", Bytes{1});
    EXPECT_TRUE(defaults.boolForKey("b"));
    EXPECT_TRUE(defaults.boolForKey("i"));
    EXPECT_FALSE(defaults.boolForKey("d"));
    EXPECT_TRUE(defaults.boolForKey("yes"));
    EXPECT_FALSE(defaults.boolForKey("data"));
    EXPECT_FALSE(defaults.boolForKey("absent"));
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("num"), 2.5);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("b"), 1);
    EXPECT_EQ(defaults.integerForKey("i"), 3);
    EXPECT_EQ(defaults.stringForKey("i"), "3");
    EXPECT_EQ(defaults.stringForKey("b"), std::nullopt);
}
