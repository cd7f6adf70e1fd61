/*
 * Builds settings buffers byte by byte and checks what X11XSettings::parse() makes of them. A
 * small builder writes the header and then chained settings, and its parse() or its raw bytes go
 * to the parser. Well-formed buffers must give back their serial and values in both byte orders,
 * while malformed or truncated ones must give nullopt as a whole, not a partial result.
 */
#include "X11/X11XSettings.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Writes settings in the wire format, in either byte order.
class Bytes {
public:
    // The count is written as given and not checked against the settings added later, so a test
    // can make the two disagree.
    explicit Bytes(bool msbFirst, std::uint32_t serial, std::uint32_t count) : msb_(msbFirst) {
        bytes.push_back(msbFirst ? 1 : 0);
        bytes.insert(bytes.end(), 3, 0);
        card32(serial);
        card32(count);
    }
    Bytes& integer(const std::string& name, std::int32_t value) {
        header(0, name);
        card32(static_cast<std::uint32_t>(value));
        return *this;
    }
    Bytes& string(const std::string& name, const std::string& value) {
        header(1, name);
        // The length leaves out the padding: "Adwaita" is written as 7, though it takes 8 bytes.
        card32(static_cast<std::uint32_t>(value.size()));
        padded(value);
        return *this;
    }
    Bytes& colour(const std::string& name, X11XSettings::Colour c) {
        header(2, name);
        for (const std::uint16_t v : {c.red, c.green, c.blue, c.alpha}) {
            number(v, 2);
        }
        return *this;
    }
    // Public so that a test can write a setting's start alone and follow it with a wrong value or
    // none.
    Bytes& header(std::uint8_t type, const std::string& name) {
        bytes.push_back(type);
        bytes.push_back(0);
        number(static_cast<std::uint32_t>(name.size()), 2);
        padded(name);
        card32(7); // the setting's last-change serial
        return *this;
    }
    Bytes& card32(std::uint32_t v) {
        number(v, 4);
        return *this;
    }
    std::optional<X11XSettings> parse() const { return X11XSettings::parse(bytes); }

    std::vector<std::uint8_t> bytes;

private:
    void number(std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) {
            // For 0x1234 in two bytes the shifts are 8, 0 with the high byte first (12 34), else
            // 0, 8 (34 12).
            const int shift = 8 * (msb_ ? size - 1 - i : i);
            bytes.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    }
    void padded(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        // The outer remainder keeps a length that is already a multiple of 4 from getting four
        // extra zeros.
        bytes.insert(bytes.end(), (4 - text.size() % 4) % 4, 0);
    }
    bool msb_;
};

TEST(X11XSettings, readsIntegersStringsAndColoursInEitherByteOrder) {
    for (const bool msb : {false, true}) {
        // The builder is a temporary that is gone after this statement, so the values read below
        // must not point into its buffer.
        const auto settings = Bytes(msb, 42, 3)
                                  .integer("Gtk/EnableAnimations", -2)
                                  .string("Net/ThemeName", "Adwaita")
                                  .colour("Gtk/Colour", {0x1234, 0x5678, 0x9abc, 0xffff})
                                  .parse();
        ASSERT_TRUE(settings) << msb;
        EXPECT_EQ(settings->serial(), 42u);
        ASSERT_NE(settings->value("Gtk/EnableAnimations"), nullptr);
        EXPECT_EQ(*settings->value("Gtk/EnableAnimations"), X11XSettings::Value(std::int32_t{-2}));
        EXPECT_EQ(*settings->value("Net/ThemeName"), X11XSettings::Value(std::string("Adwaita")));
        EXPECT_EQ(*settings->value("Gtk/Colour"),
                  X11XSettings::Value(X11XSettings::Colour{0x1234, 0x5678, 0x9abc, 0xffff}));
        EXPECT_EQ(settings->value("Gtk/Missing"), nullptr);
    }
    // A count of zero is valid: the result exists but holds no settings.
    const auto none = Bytes(false, 1, 0).parse();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->value("Gtk/EnableAnimations"), nullptr);
}

// Each is read from a buffer of exactly its size, so reading past it shows under the sanitizers.
TEST(X11XSettings, refusesMalformedSettingsWithoutReadingPastThem) {
    const auto valid = Bytes(false, 1, 1).string("Net/ThemeName", "Adwaita").bytes;
    // A length of 0xFFFFFFFF rounded up to a multiple of 4 wraps to 0 in 32 bits, so it must be
    // checked before padding is added.
    std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases{
        {"empty", {}},
        {"no byte order the format has", Bytes(false, 1, 0).bytes},
        {"more settings counted than given", Bytes(false, 1, 2).integer("Gtk/EnableAnimations", 0).bytes},
        {"a huge count", Bytes(true, 1, 0xFFFFFFFF).integer("Gtk/EnableAnimations", 0).bytes},
        {"name longer than the rest", Bytes(false, 1, 1).header(0, "Gtk/EnableAnimations").bytes},
        {"a string's length past the end",
         Bytes(false, 1, 1).header(1, "Net/ThemeName").card32(0xFFFFFFFF).bytes},
        {"a type the format lacks", Bytes(false, 1, 1).header(3, "Gtk/EnableAnimations").card32(0).bytes},
        {"a colour cut short", Bytes(false, 1, 1).header(2, "Gtk/Colour").card32(0).bytes},
        {"one name twice",
         Bytes(false, 1, 2).integer("Gtk/EnableAnimations", 0).integer("Gtk/EnableAnimations", 1).bytes},
    };
    // The builder can only write 0 or 1 as byte order, so the second case gets its bad byte here;
    // a case inserted before it would shift the index.
    cases[1].second[0] = 'l';
    for (const auto& [what, bytes] : cases) {
        EXPECT_EQ(X11XSettings::parse(bytes), std::nullopt) << what;
    }
    // Every prefix of a valid buffer is refused (a string without its padding, too), the whole is read.
    for (std::size_t length = 0; length < valid.size(); ++length) {
        EXPECT_EQ(X11XSettings::parse(std::span(valid.data(), length)), std::nullopt) << length;
    }
    EXPECT_TRUE(X11XSettings::parse(valid));
}

} // namespace
} // namespace korvane
