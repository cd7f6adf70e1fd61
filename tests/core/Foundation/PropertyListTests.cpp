#include "Foundation/Json.hpp"
#include "Foundation/PropertyList.hpp"
#include "Foundation/PropertyListReading.hpp"
#include "SimUserDefaults.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>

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

// A binary list of these objects (the first at the top) with one-byte offsets and references.
Bytes binaryList(const std::vector<std::string>& objects) {
    Bytes b = bytesOf("bplist00");
    std::vector<std::uint8_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(static_cast<std::uint8_t>(b.size()));
        b.insert(b.end(), object.begin(), object.end());
    }
    const auto table = static_cast<std::uint8_t>(b.size());
    b.insert(b.end(), offsets.begin(), offsets.end());
    Bytes trailer(32, 0);
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = static_cast<std::uint8_t>(objects.size());
    trailer[31] = table;
    b.insert(b.end(), trailer.begin(), trailer.end());
    return b;
}

// A binary date object: seconds since 2001-01-01 as a big-endian double.
std::string dateObject(double seconds) {
    std::string object = "\x33";
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    for (int shift = 56; shift >= 0; shift -= 8) {
        object.push_back(static_cast<char>(bits >> shift));
    }
    return object;
}

std::string xmlList(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>";
}

} // namespace

TEST(PropertyList, RoundTripKeepsTypesApart) {
    const PropertyValue value = PropertyDictionary{
        {"autohide", true},
        {"tilesize", std::int64_t{48}},
        {"autohide-delay", 0.5},
        {"orientation", "bottom"},
        {"blob", Bytes{1, 2, 3}},
        {"apps", PropertyArray{PropertyDictionary{{"x", std::int64_t{-3}}}, PropertyValue(1.0)}},
    };
    const auto back = readPropertyList(bytesOf(writePropertyList(value)));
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

TEST(PropertyList, ANulCharacterInAStringOrKeyMakesTheListDamaged) {
    // libplist aborts the process on such a value, so it must never see one.
    const std::string nul(1, '\0');
    EXPECT_EQ(readPropertyList(binaryList({"\xD1\x01\x02", "\x51k", "\x09"})),
              PropertyValue(PropertyDictionary{{"k", true}}));
    for (const Bytes& bad : {
             bytesOf(xmlList("<dict><key>k</key><string>a" + nul + "b</string></dict>")),
             bytesOf(xmlList("<dict><key>a" + nul + "b</key><true/></dict>")),
             binaryList({"\xD1\x01\x02", std::string("\x53") + "a" + nul + "b", "\x09"}), // in a key
             binaryList({"\xA1\x01", std::string("\x53") + "a" + nul + "b"}),             // in a string
             binaryList({"\xA1\x01", "\x62" + nul + "a" + nul + nul}),                    // UTF-16
         }) {
        EXPECT_EQ(readPropertyList(bad), std::nullopt);
    }
}

TEST(PropertyList, TextThatCannotBeWrittenBackExactlyMakesTheListDamaged) {
    // Such a text came back changed: bytes that are not UTF-8 were cut off or turned into U+0000.
    const std::string bad = "\xC0\xC0\xC0\xC0";
    // A binary list whose trailer gives five-byte offsets and nine-byte references, which libplist
    // reads although no list is written so.
    Bytes wideReferences = bytesOf("bplist00");
    wideReferences.insert(wideReferences.end(), {
                                                    0xA1, 0, 0,   0, 0, 0, 0,   0, 0, 1,  // [object 1]
                                                    0x63, 0, 'a', 0, 0, 0, 'b',           // "a\0b", UTF-16
                                                    0,    0, 0,   0, 8, 0, 0,   0, 0, 18, // offsets
                                                });
    Bytes trailer(32, 0);
    trailer[6] = 5;
    trailer[7] = 9;
    trailer[15] = 2;
    trailer[31] = 25;
    wideReferences.insert(wideReferences.end(), trailer.begin(), trailer.end());

    for (const Bytes& damaged : {
             bytesOf(xmlList("<dict><key>k</key><string>" + bad + "</string></dict>")),
             bytesOf(xmlList("<dict><key>" + bad + "</key><true/></dict>")),
             bytesOf(xmlList("<array><string>caf\xE9</string></array>")),
             binaryList({"\xD1\x01\x02", "\x54" + bad, "\x09"}), // in a key
             binaryList({"\xA1\x01", "\x54"
                                     "caf\xE9"}),                              // in a string
             binaryList({"\xA1\x01", std::string("\x61\xD8\x00", 3)}),         // a lone surrogate in UTF-16
             binaryList({"\xA1\x01", std::string("\x62\xDC\x00\xD8\x00", 5)}), // the pair reversed
             wideReferences,
         }) {
        EXPECT_EQ(readPropertyList(damaged), std::nullopt);
    }
    EXPECT_EQ(
        readPropertyList(bytesOf(xmlList("<array><string>caf\xC3\xA9 \xF0\x9F\x90\xB6</string></array>"))),
        PropertyValue(PropertyArray{"café 🐶"}));

    for (const std::string& text :
         {std::string("caf\xE9"), bad, std::string("\xED\xA0\x80"), std::string("\xE2\x82")}) {
        EXPECT_THROW(writePropertyList(PropertyArray{text}), EncodingError);
        EXPECT_THROW(writePropertyList(PropertyDictionary{{text, true}}), EncodingError);
    }
}

TEST(PropertyList, NestingIsBoundedBeforeLibplistSeesIt) {
    // 200,000 levels overflowed the stack when libplist freed the tree.
    std::string deep;
    for (int i = 0; i < 200000; ++i) {
        deep += "<array>";
    }
    EXPECT_EQ(readPropertyList(bytesOf(xmlList(deep))), std::nullopt);
    const auto nested = [](int levels) {
        std::string body = "<true/>";
        for (int i = 0; i < levels; ++i) {
            body = (i % 2 == 0 ? "<array>" : "<dict><key>k</key>") + body +
                   (i % 2 == 0 ? "</array>" : "</dict>");
        }
        return bytesOf(xmlList(body));
    };
    EXPECT_TRUE(readPropertyList(nested(100)));
    EXPECT_EQ(readPropertyList(nested(200)), std::nullopt);
    EXPECT_TRUE(readPropertyList(bytesOf(xmlList("<array><array/><dict/><array></array></array>"))));

    // Binary: a chain of arrays too long, an array inside itself, and a list that shares one
    // array so often that libplist would copy it a billion times.
    std::vector<std::string> chain;
    for (int i = 1; i < 200; ++i) {
        chain.push_back(std::string("\xA1") + static_cast<char>(i));
    }
    chain.push_back("\x09");
    EXPECT_EQ(readPropertyList(binaryList(chain)), std::nullopt);
    chain.erase(chain.begin(), chain.begin() + 120);
    for (std::size_t i = 0; i < chain.size() - 1; ++i) {
        chain[i][1] = static_cast<char>(i + 1);
    }
    EXPECT_TRUE(readPropertyList(binaryList(chain)));
    EXPECT_EQ(readPropertyList(binaryList({std::string("\xA1\x00", 2)})), std::nullopt);
    std::vector<std::string> shared;
    for (int i = 1; i < 31; ++i) {
        shared.push_back(std::string("\xA2") + static_cast<char>(i) + static_cast<char>(i));
    }
    shared.push_back("\x09");
    EXPECT_EQ(readPropertyList(binaryList(shared)), std::nullopt);
}

TEST(PropertyList, XmlNestingIsCountedAsLibplistParsesIt) {
    // Each level opens an array and spells a closing tag where libplist sees none: 200,000 levels
    // overflowed the stack when libplist freed the tree, at every start.
    constexpr int levels = 200000;
    const auto repeated = [](const std::string& piece, int count) {
        std::string out;
        out.reserve(piece.size() * static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            out += piece;
        }
        return out;
    };
    const std::string closings = repeated("</array>", levels);
    const std::vector<std::pair<const char*, std::string>> hostile{
        {"in comments", repeated("<array><!--</array>-->", levels) + closings},
        {"in CDATA sections", repeated("<array><string><![CDATA[</array>]]></string>", levels) + closings},
        {"in processing instructions", repeated("<array><?pi </array>?>", levels) + closings},
        {"in a quoted attribute", repeated("<array a=\"/>\">", levels) + closings},
        {"never closed", repeated("<array>", levels)},
    };
    for (const auto& [name, body] : hostile) {
        EXPECT_EQ(readPropertyList(bytesOf(xmlList("<dict><key>a</key>" + body + "</dict>"))), std::nullopt)
            << name;
    }
    const std::string doctype = "<?xml version=\"1.0\"?><!DOCTYPE plist [" + closings + "]><plist>";
    EXPECT_EQ(readPropertyList(bytesOf(doctype + repeated("<array>", levels) + closings + "</plist>")),
              std::nullopt);

    // The same markup in a list of ordinary depth reads as libplist reads it.
    const std::string markup =
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x \"]\">]><plist>"
        "<!-- </dict> --><dict><?pi </dict>?><key>a</key><array a=\"/>\">"
        "<string>x<!--</array>--><![CDATA[</array>&#0;]]></string></array></dict></plist>";
    EXPECT_EQ(readPropertyList(bytesOf(markup)),
              PropertyValue(PropertyDictionary{{"a", PropertyArray{"x</array>&#0;"}}}));
}

TEST(PropertyList, AListExpandingPastItsBudgetIsDamaged) {
    // One 64 KB string referenced from an array 2,000 times expands to 128 MB; the same string
    // referenced a few times is an ordinary list.
    const auto sharedString = [](int references) {
        std::vector<std::string> objects;
        std::string array = "\xAF\x11";
        array += static_cast<char>(references >> 8);
        array += static_cast<char>(references & 0xFF);
        for (int i = 0; i < references; ++i) {
            array += '\x01';
        }
        objects.push_back(array);
        objects.push_back("\x5F\x11\xFF\xFF" + std::string(0xFFFF, 'a'));
        // Offsets past 255 need wider fields than binaryList writes.
        Bytes b = bytesOf("bplist00");
        std::vector<std::uint32_t> offsets;
        for (const auto& object : objects) {
            offsets.push_back(static_cast<std::uint32_t>(b.size()));
            b.insert(b.end(), object.begin(), object.end());
        }
        const auto table = static_cast<std::uint32_t>(b.size());
        for (const auto offset : offsets) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                b.push_back(static_cast<std::uint8_t>(offset >> shift));
            }
        }
        Bytes trailer(32, 0);
        trailer[6] = 4;
        trailer[7] = 1;
        trailer[15] = 2;
        for (int i = 0; i < 4; ++i) {
            trailer[28 + i] = static_cast<std::uint8_t>(table >> (24 - 8 * i));
        }
        b.insert(b.end(), trailer.begin(), trailer.end());
        return readPropertyList(b);
    };
    EXPECT_EQ(sharedString(2000), std::nullopt);
    const auto few = sharedString(4);
    ASSERT_TRUE(few);
    EXPECT_EQ(few->get<PropertyArray>()->size(), 4u);

    // XML shares nothing, but a value takes far more once built than its few bytes of text.
    const auto values = [](int count) {
        std::string body;
        for (int i = 0; i < count; ++i) {
            body += "<true/>";
        }
        return readPropertyList(bytesOf(xmlList("<array>" + body + "</array>")));
    };
    EXPECT_EQ(values(300000), std::nullopt);
    EXPECT_TRUE(values(1000));
}

TEST(PropertyList, AnUnreadableEntryOfTheTopDictionaryIsLeftOutAndTheOthersKept) {
    // Each file holds "bad" and "ok" = true, and loses only "bad".
    const auto xml = [](const std::string& key, const std::string& value) {
        return bytesOf(xmlList("<dict><key>" + key + "</key>" + value + "<key>ok</key><true/></dict>"));
    };
    // The top dictionary {key: value, "ok": true} of a binary list.
    const auto binary = [](const std::string& key, const std::string& value) {
        return binaryList({"\xD2\x01\x03\x02\x04", key, value, "\x52ok", "\x09"});
    };
    const std::vector<std::tuple<const char*, Bytes, std::string>> files{
        {"XML text not UTF-8", xml("bad", "<string>\xC0\xC0</string>"), "\"bad\""},
        {"XML Latin-1 text", xml("bad", "<string>caf\xE9</string>"), "\"bad\""},
        {"XML NUL reference", xml("bad", "<string>a&#0;b</string>"), "\"bad\""},
        {"XML surrogate reference", xml("bad", "<string>&#xD800;</string>"), "\"bad\""},
        {"XML reference past Unicode", xml("bad", "<string>&#99999999999;</string>"), "\"bad\""},
        {"XML unknown entity", xml("bad", "<string>&nbsp;</string>"), "\"bad\""},
        {"XML integer past 64 bits", xml("bad", "<integer>18446744073709551615</integer>"), "\"bad\""},
        {"XML bad text deep inside",
         xml("bad", "<array><dict><key>k</key><string>&#0;</string></dict></array>"), "\"bad\""},
        {"XML key with a NUL reference", xml("b&#0;d", "<true/>"), "a key that cannot be kept as text"},
        {"binary Latin-1 text",
         binary("\x53"
                "bad",
                "\x54"
                "caf\xE9"),
         "\"bad\""},
        {"binary 16-byte integer",
         binary("\x53"
                "bad",
                "\x14" + std::string(15, '\0') + "\x01"),
         "\"bad\""},
        {"binary UID",
         binary("\x53"
                "bad",
                "\x80\x01"),
         "\"bad\""},
        {"binary integer key", binary("\x10\x05", "\x09"), "a key that is not text"},
    };
    for (const auto& [name, file, leftOut] : files) {
        const auto reading = readPropertyListKeepingReadableValues(file);
        EXPECT_EQ(reading.value, PropertyValue(PropertyDictionary{{"ok", true}})) << name;
        EXPECT_EQ(reading.leftOut, std::vector<std::string>{leftOut}) << name;
        EXPECT_EQ(readPropertyList(file), std::nullopt) << name;
    }

    // References libplist reads are kept, in text and keys alike.
    const auto fine =
        readPropertyListKeepingReadableValues(xml("b&#97;d", "<string>&lt;&#x1F436;&amp;</string>"));
    EXPECT_EQ(fine.value, PropertyValue(PropertyDictionary{{"bad", "<🐶&"}, {"ok", true}}));
    EXPECT_TRUE(fine.leftOut.empty());
    // A list whose structure is unsound, or whose top is no dictionary, keeps nothing.
    EXPECT_EQ(
        readPropertyListKeepingReadableValues(bytesOf(xmlList("<dict><key>a</key><true/><bogus/></dict>")))
            .value,
        std::nullopt);
    EXPECT_EQ(
        readPropertyListKeepingReadableValues(bytesOf(xmlList("<array><string>&#0;</string></array>"))).value,
        std::nullopt);
}

TEST(PropertyList, DatesKeepTheirFullRangeAndFractions) {
    // Dates went through 32 bits of seconds: 2100 came back as 1932.
    for (const char* iso : {"2100-01-01T00:00:00Z", "1900-02-03T04:05:06Z", "0001-01-01T00:00:00Z",
                            "9999-12-31T23:59:59Z", "2024-05-06T07:08:09Z"}) {
        const PropertyValue date(*Date::fromIso8601(iso));
        EXPECT_EQ(readPropertyList(bytesOf(writePropertyList(PropertyArray{date}))),
                  PropertyValue(PropertyArray{date}))
            << iso;
    }
    // Binary dates are seconds since 2001 as a double: fractions on either side of it are kept.
    const auto binaryDate = [](double seconds) {
        return readPropertyList(binaryList({dateObject(seconds)}));
    };
    EXPECT_EQ(binaryDate(-1.5), PropertyValue(Date(978307200 - 1.5)));
    EXPECT_EQ(binaryDate(1e9 + 0.5), PropertyValue(Date(978307200 + 1e9 + 0.5)));
    EXPECT_EQ(binaryDate(4e9), PropertyValue(Date(978307200 + 4e9)));
    EXPECT_EQ(binaryDate(1e300), std::nullopt); // no year we can keep

    EXPECT_THROW(writePropertyList(PropertyValue(Date(4e11))), EncodingError);
    EXPECT_THROW(writePropertyList(PropertyValue(Date(std::numeric_limits<double>::infinity()))),
                 EncodingError);
}

TEST(PropertyList, AValueReadIsWrittenBackUnchanged) {
    // Dates lost their fraction (1700000000.75 came back as 1700000000), and libplist's own date
    // interface truncates to the microsecond, which drifted a fraction down at each rewrite.
    for (const double since2001 : {1700000000.75 - 978307200, 0.1, -1.5, 4e9 + 0.25, 1e-7}) {
        const auto read = readPropertyList(binaryList({"\xA1\x01", dateObject(since2001)}));
        ASSERT_TRUE(read) << since2001;
        EXPECT_EQ(*read, PropertyValue(PropertyArray{Date(978307200 + since2001)})) << since2001;
        auto value = *read;
        for (int rewrite = 0; rewrite < 3; ++rewrite) {
            value = readPropertyList(bytesOf(writePropertyList(value))).value();
        }
        EXPECT_EQ(value, *read) << since2001;
    }

    // A text with a NUL character reads as damaged (libplist would keep it only up to the NUL),
    // and such a text or key is refused when written rather than cut short.
    const std::string withNul("abcdefgh\0ijklmnopq", 18);
    EXPECT_EQ(readPropertyList(binaryList({"\xA1\x01", "\x5F\x10\x12" + withNul})), std::nullopt);
    EXPECT_THROW(writePropertyList(PropertyArray{withNul}), EncodingError);
    EXPECT_THROW(writePropertyList(PropertyDictionary{{withNul, true}}), EncodingError);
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

TEST(UserDefaults, IntegersReadExactlyAndOutOfRangeReadsAsNotAnInteger) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    const std::vector<std::pair<PropertyValue, std::int64_t>> cases{
        {max, max},
        {min, min},
        {std::int64_t{9'200'000'000'000'000'001}, 9'200'000'000'000'000'001},
        {"9223372036854775807", max},
        {"9007199254740993", 9'007'199'254'740'993}, // one past what a double holds exactly
        {-9.2e18, -9'200'000'000'000'000'000},
        {9.3e18, 0},
        {9223372036854775808.0, 0},
        {-9.3e18, 0},
        {"1e19", 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {2.9, 2},
        {true, 1},
        {Bytes{1}, 0},
    };
    SimUserDefaults defaults;
    for (const auto& [value, expected] : cases) {
        defaults.set("n", value);
        EXPECT_EQ(defaults.integerForKey("n"), expected) << ::testing::PrintToString(value.storage.index());
    }
}
