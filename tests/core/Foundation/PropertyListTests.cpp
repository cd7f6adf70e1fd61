#include "../../shared/CommaDecimalLocale.hpp"
#include "AllocationMeter.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/PropertyList.hpp"
#include "Foundation/PropertyListReading.hpp"
#include "Foundation/PropertyListScreen.hpp"
#include "SimUserDefaults.hpp"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>
#include <unistd.h>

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

// Binary lists with four-byte offsets and references, wide enough for the large crafted ones.
std::string counted(std::uint8_t marker, std::uint64_t count) {
    if (count < 15) {
        return std::string(1, static_cast<char>(marker | count));
    }
    std::string out{static_cast<char>(marker | 0x0F), '\x13'};
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>(count >> shift));
    }
    return out;
}

std::string reference(std::uint64_t index) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>(index >> shift));
    }
    return out;
}

std::string textObject(const std::string& text) {
    return counted(0x50, text.size()) + text;
}

// An array (0xA), set (0xC) or dictionary (0xD, keys then values) of these objects.
std::string containerObject(std::uint8_t marker, const std::vector<std::uint64_t>& references) {
    std::string out = counted(marker, marker == 0xD0 ? references.size() / 2 : references.size());
    for (const auto each : references) {
        out += reference(each);
    }
    return out;
}

Bytes wideBinaryList(const std::vector<std::string>& objects) {
    std::string body = "bplist00";
    std::string table;
    for (const auto& object : objects) {
        table += reference(body.size());
        body += object;
    }
    std::string trailer(32, '\0');
    trailer[6] = 4;
    trailer[7] = 4;
    for (int i = 0; i < 8; ++i) {
        trailer[8 + i] = static_cast<char>(objects.size() >> (56 - 8 * i));
        trailer[24 + i] = static_cast<char>(body.size() >> (56 - 8 * i));
    }
    return bytesOf(body + table + trailer);
}

std::string repeated(const std::string& piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

// `count` keys that share one hash in libplist's dictionaries: "aB" and "b!" hash alike.
std::vector<std::string> collidingKeys(std::size_t count) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) {
        std::string key;
        for (int bit = 0; bit < 12; ++bit) {
            key += (i >> bit & 1) != 0 ? "b!" : "aB";
        }
        keys.push_back(key);
    }
    return keys;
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

TEST(PropertyList, BothFormatsReadTheSameNumberOfLevels) {
    // A preference file: its top dictionary holds arrays inside arrays, the innermost holding true,
    // nothing, or (in XML) written as an empty element. Every container is a level, the top one
    // too: the bound, and one level more.
    enum class Innermost { holdsTrue, empty, emptyElement };
    const auto xml = [](int levels, Innermost innermost) {
        const int arrays = levels - 1;
        const std::string inside =
            innermost == Innermost::emptyElement
                ? repeated("<array>", arrays - 1) + "<array/>" + repeated("</array>", arrays - 1)
                : repeated("<array>", arrays) + (innermost == Innermost::holdsTrue ? "<true/>" : "") +
                      repeated("</array>", arrays);
        return bytesOf(xmlList("<dict><key>a</key>" + inside + "</dict>"));
    };
    const auto binary = [](int levels, Innermost innermost) {
        std::vector<std::string> objects{containerObject(0xD0, {1, 2}), textObject("a")};
        const auto end = static_cast<std::uint64_t>(levels) + 1; // arrays at 2 ... levels
        for (std::uint64_t k = 2; k < end; ++k) {
            const bool empty = k + 1 == end && innermost != Innermost::holdsTrue;
            objects.push_back(
                containerObject(0xA0, empty ? std::vector<std::uint64_t>{} : std::vector{k + 1}));
        }
        objects.push_back("\x09");
        return wideBinaryList(objects);
    };
    for (const auto innermost : {Innermost::holdsTrue, Innermost::empty, Innermost::emptyElement}) {
        for (const auto& [format, list] :
             {std::pair<const char*, std::function<Bytes(int, Innermost)>>{"XML", xml}, {"binary", binary}}) {
            const auto reading = readPropertyListKeepingReadableValues(list(maxPropertyListDepth, innermost));
            EXPECT_TRUE(reading.value && reading.leftOut.empty()) << format << static_cast<int>(innermost);
            EXPECT_EQ(readPropertyListKeepingReadableValues(list(maxPropertyListDepth + 1, innermost)).value,
                      std::nullopt)
                << format << static_cast<int>(innermost);
        }
    }
}

TEST(PropertyList, CraftedListsAreBoundedAndLoseOnlyTheirUnreadableEntries) {
    // Each list is read as a preference file: nullopt where the whole list must read as damaged,
    // otherwise the entries kept and those left out, in the file's order. Each got past the screen
    // before: sets went unwalked (200,000 nested sets overflowed the stack, a few thousand shared
    // ones took gigabytes), references and colliding keys cost quadratic time, one bad binary value
    // cost every setting, and XML numbers read as other numbers.
    struct Expected {
        PropertyDictionary kept;
        std::vector<std::string> leftOut;
    };
    const auto xml = [](const std::string& entries) {
        return bytesOf(xmlList("<dict>" + entries + "</dict>"));
    };
    const auto keys = [](const std::vector<std::string>& names, const std::string& value) {
        std::string entries;
        for (const auto& name : names) {
            entries += "<key>" + name + "</key>" + value;
        }
        return entries;
    };
    const auto strings = [](const std::vector<std::string>& texts) {
        std::string values;
        for (const auto& text : texts) {
            values += "<string>" + text + "</string>";
        }
        return values;
    };
    // {"ok": true, "a": the sets}: set i holds set i + 1, the last one nothing.
    const auto nestedSets = [](std::size_t levels) {
        std::vector<std::string> objects{containerObject(0xD0, {1, 2, 3, 4}), textObject("ok"),
                                         textObject("a"), "\x09"};
        for (std::size_t i = 0; i < levels; ++i) {
            objects.push_back(containerObject(0xC0, i + 1 < levels ? std::vector<std::uint64_t>{4 + i + 1}
                                                                   : std::vector<std::uint64_t>{}));
        }
        return wideBinaryList(objects);
    };
    // {"a": S_k}, S_i = set[S_i-1, S_i-1], S_0 a text of `bytes` bytes, copied 2^k times.
    const auto fannedSets = [](int k, std::size_t bytes) {
        std::vector<std::string> objects{containerObject(0xD0, {1, 3}), textObject("a"),
                                         textObject(std::string(bytes, 'x'))};
        for (int i = 0; i < k; ++i) {
            objects.push_back(containerObject(0xC0, {objects.size() - 1, objects.size() - 1}));
        }
        objects[0] = containerObject(0xD0, {1, objects.size() - 1});
        return wideBinaryList(objects);
    };
    // {"onboardingCompleted": true, "probeKeep": "other", `key`: `value`}.
    const auto withBinaryValue = [](const std::string& key, const std::string& value) {
        return wideBinaryList({containerObject(0xD0, {1, 3, 5, 2, 4, 6}), textObject("onboardingCompleted"),
                               "\x09", textObject("probeKeep"), textObject("other"), textObject(key), value});
    };
    const auto binaryDictionaryOf = [](std::size_t entries) {
        std::vector<std::uint64_t> references;
        std::vector<std::string> objects{"", "\x09"};
        for (std::size_t i = 0; i < entries; ++i) {
            references.push_back(objects.size());
            objects.push_back(textObject("k" + std::to_string(i)));
        }
        references.insert(references.end(), entries, 1);
        objects[0] = containerObject(0xD0, references);
        return wideBinaryList(objects);
    };
    const PropertyDictionary probe{{"onboardingCompleted", true}, {"probeKeep", "other"}};
    PropertyDictionary atTheBound;
    for (const auto& key : collidingKeys(maxPropertyListDictionaryEntries)) {
        atTheBound[key] = true;
    }
    const std::string nul(1, '\0');

    const std::vector<std::tuple<const char*, Bytes, std::optional<Expected>>> files{
        {"sets nested 200,000 deep", nestedSets(200000), std::nullopt},
        {"sets nested as deep as arrays may", nestedSets(maxPropertyListDepth - 2),
         Expected{{{"ok", true}}, {"\"a\""}}},
        {"sets sharing one 4 KB text 4,096 times", fannedSets(12, 4096), std::nullopt},
        {"a set, which would come back an array",
         wideBinaryList({containerObject(0xD0, {1, 2, 3, 4}), textObject("a"), textObject("ok"),
                         containerObject(0xC0, {5}), "\x09", textObject("x")}),
         Expected{{{"ok", true}}, {"\"a\""}}},
        {"references that would move over a gigabyte",
         xml("<key>x</key><string>" + repeated("&lt;", 25000) + "</string>"), std::nullopt},
        {"references within the bound",
         xml("<key>x</key><string>" + repeated("&lt;", 2000) + "</string><key>ok</key><true/>"),
         Expected{{{"x", std::string(2000, '<')}, {"ok", true}}, {}}},
        {"a dictionary of colliding keys at the bound",
         xml(keys(collidingKeys(maxPropertyListDictionaryEntries), "<true/>")), Expected{atTheBound, {}}},
        {"one colliding key past it",
         xml(keys(collidingKeys(maxPropertyListDictionaryEntries + 1), "<true/>")), std::nullopt},
        {"a nested dictionary past it",
         xml("<key>a</key><dict>" + keys(collidingKeys(maxPropertyListDictionaryEntries + 1), "<true/>") +
             "</dict>"),
         std::nullopt},
        {"a binary dictionary past it", binaryDictionaryOf(maxPropertyListDictionaryEntries + 1),
         std::nullopt},
        {"colliding texts past the values of a list",
         xml("<key>a</key><array>" + strings(collidingKeys(maxPropertyListValues)) + "</array>"),
         std::nullopt},
        {"texts past their bytes",
         xml("<key>a</key><string>" + std::string(maxPropertyListTextBytes / 2, 'a') +
             "</string><key>b</key><string>" + std::string(maxPropertyListTextBytes / 2, 'b') + "</string>"),
         std::nullopt},
        {"binary NUL in a text",
         withBinaryValue("bad", "\x53"
                                "a" +
                                    nul + "b"),
         Expected{probe, {"\"bad\""}}},
        {"binary lone UTF-16 surrogate",
         withBinaryValue("bad", std::string("\x63\xD8\x00\x00\x61\x00\x62", 7)),
         Expected{probe, {"\"bad\""}}},
        {"binary NUL in a nested key",
         wideBinaryList({containerObject(0xD0, {1, 3, 5, 2, 4, 6}), textObject("onboardingCompleted"), "\x09",
                         textObject("probeKeep"), textObject("other"), textObject("nest"),
                         containerObject(0xD0, {7, 2}), "\x53k" + nul + "k"}),
         Expected{probe, {"\"nest\""}}},
        {"binary NUL in a top key", withBinaryValue("b" + nul + "d", "\x09"),
         Expected{probe, {"a key that cannot be kept as text"}}},
        {"XML integers",
         xml("<key>max</key><integer>9223372036854775807</integer>"
             "<key>min</key><integer>-9223372036854775808</integer>"
             "<key>plus</key><integer> +12 </integer><key>zeros</key><integer>0777</integer>"
             "<key>split</key><integer>1<!-- x -->2</integer><key>minusZero</key><integer>-0</integer>"
             "<key>above</key><integer>9223372036854775808</integer>"
             "<key>below</key><integer>-9223372036854775809</integer>"
             "<key>wrapped</key><integer>-18446744073709551615</integer>"
             "<key>hex</key><integer>0x10</integer><key>trailing</key><integer>12abc</integer>"
             "<key>word</key><integer>abc</integer><key>fraction</key><integer>1.5</integer>"
             "<key>empty</key><integer></integer><key>none</key><integer/><key>sign</key><integer>-</"
             "integer>"),
         Expected{{{"max", std::numeric_limits<std::int64_t>::max()},
                   {"min", std::numeric_limits<std::int64_t>::min()},
                   {"plus", std::int64_t{12}},
                   {"zeros", std::int64_t{777}},
                   {"split", std::int64_t{12}},
                   {"minusZero", std::int64_t{0}}},
                  {"\"above\"", "\"below\"", "\"wrapped\"", "\"hex\"", "\"trailing\"", "\"word\"",
                   "\"fraction\"", "\"empty\"", "\"none\"", "\"sign\""}}},
        {"XML reals",
         xml("<key>fraction</key><real>-2.9</real><key>exponent</key><real>1e300</real>"
             "<key>point</key><real>.5</real><key>whole</key><real>5.</real><key>plain</key><real>7</real>"
             "<key>word</key><real>abc</real><key>nan</key><real>nan</real><key>hex</key><real>0x10</real>"
             "<key>bareExponent</key><real>1e</real><key>dot</key><real>.</real><key>none</key><real/>"),
         Expected{{{"fraction", -2.9}, {"exponent", 1e300}, {"point", 0.5}, {"whole", 5.0}, {"plain", 7.0}},
                  {"\"word\"", "\"nan\"", "\"hex\"", "\"bareExponent\"", "\"dot\"", "\"none\""}}},
    };
    for (const auto& [name, file, expected] : files) {
        const auto reading = readPropertyListKeepingReadableValues(file);
        if (!expected) {
            EXPECT_EQ(reading.value, std::nullopt) << name;
            continue;
        }
        EXPECT_EQ(reading.value, PropertyValue(expected->kept)) << name;
        EXPECT_EQ(reading.leftOut, expected->leftOut) << name;
    }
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

TEST(PropertyList, TheBinaryScreenSpendsOnWhatIsReachedNotOnWhatTheTrailerClaims) {
    // A trailer may list an object for every byte of its offset table, and the screen kept about
    // 30 bytes for each: an 8 MiB file holding only an empty dictionary took 280 MB. An array's
    // references were all copied out before any was counted.
    constexpr std::size_t claimed = 1 << 18;
    const auto withTrailer = [](Bytes objects, std::uint64_t count, std::uint8_t top, std::size_t table) {
        Bytes trailer(32, 0);
        trailer[6] = 1; // offset size
        trailer[7] = 1; // reference size
        for (int i = 0; i < 8; ++i) {
            trailer[8 + i] = static_cast<std::uint8_t>(count >> (56 - 8 * i));
            trailer[24 + i] = static_cast<std::uint8_t>(table >> (56 - 8 * i));
        }
        trailer[23] = top;
        objects.insert(objects.end(), trailer.begin(), trailer.end());
        return objects;
    };
    // An empty dictionary, and an offset table claiming it `claimed` times over.
    Bytes emptyDictionary = bytesOf("bplist00\xD0");
    emptyDictionary.insert(emptyDictionary.end(), claimed, 8);
    emptyDictionary = withTrailer(emptyDictionary, claimed, 0, 9);
    // `true`, then an array holding it `claimed` times.
    Bytes manyReferences = bytesOf("bplist00\x09\xAF\x12");
    for (int shift = 24; shift >= 0; shift -= 8) {
        manyReferences.push_back(static_cast<std::uint8_t>(claimed >> shift));
    }
    manyReferences.insert(manyReferences.end(), claimed, 1);
    const std::size_t table = manyReferences.size();
    manyReferences.push_back(9);
    manyReferences.push_back(8);
    manyReferences = withTrailer(manyReferences, 2, 0, table);

    for (const auto& [name, file, reads] : std::vector<std::tuple<const char*, Bytes, bool>>{
             {"an empty dictionary", emptyDictionary, true},
             {"an array past the values", manyReferences, false}}) {
        std::optional<ScreenedPropertyList> screened;
        {
            const AllocationMeter meter;
            screened = screenPropertyList(file.data(), file.size());
            // The list it hands on is a copy of the file; beyond that, next to nothing.
            EXPECT_LT(meter.peakBytes(), file.size() + 64 * 1024) << name;
        }
        EXPECT_EQ(screened.has_value(), reads) << name;
    }
    EXPECT_EQ(readPropertyList(emptyDictionary), PropertyValue(PropertyDictionary{}));
}

TEST(PropertyList, NumbersReadAndWriteTheSameWhereTheDecimalSeparatorIsAComma) {
    // libplist reads <real> with strtod, which follows the locale: 1.5 read as 1.0, silently, and
    // was written back so.
    const korvane::testing::CommaDecimalLocale locale;
    ASSERT_TRUE(locale.active()) << "localedef could not make de_DE.UTF-8; see " << locale.log();
    const PropertyValue expected = PropertyDictionary{
        {"half", 1.5}, {"negative", -2.75}, {"small", 0.001}, {"exponent", 6.02e23}, {"whole", 7.0}};
    const auto read = readPropertyList(
        bytesOf(xmlList("<dict><key>half</key><real>1.5</real><key>negative</key><real>-2.75</real>"
                        "<key>small</key><real>0.001</real><key>exponent</key><real>6.02e23</real>"
                        "<key>whole</key><real>7</real></dict>")));
    EXPECT_EQ(read, expected);
    EXPECT_EQ(readPropertyList(bytesOf(writePropertyList(expected))), expected);

    // A number kept as text reads as the same number, and a real gives the same text.
    SimUserDefaults defaults;
    defaults.set("text", "2.5");
    defaults.set("real", 0.25);
    EXPECT_EQ(defaults.doubleForKey("text"), 2.5);
    EXPECT_EQ(defaults.stringForKey("real"), "0.25");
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
