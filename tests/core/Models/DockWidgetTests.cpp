/*
 * Checks the JSON form of dock widgets and the properties derived from them. A widget is written
 * as an object with one key, its case name, whose value holds the payload under "_0" or is empty
 * for cases without one. Tests encode widgets to compact text and decode them again, then feed the
 * reader malformed text and look at the error. The rest covers names, widths, clock patterns, time
 * zones and pet faces. One test changes the TZ variable of the whole process and puts it back
 * before it ends.
 */
#include "Foundation/JsonWriter.hpp"
#include "Models/DockWidget.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Clock = DockWidget::ClockConfiguration;
using Pet = DockWidget::PetConfiguration;

// Parses and decodes in one step, so the tests can state a widget as text. A DecodingError is
// passed on to the caller.
DockWidget decodeWidget(const std::string& text) {
    return decodeJson<DockWidget>(parseJson(text));
}

} // namespace

TEST(DockWidget, EveryWidgetSurvivesWritingAndReading) {
    // Later checks pick widgets by position, [2] for the analog clock and [6] for the default pet,
    // so new entries belong at the end. The list includes an unknown time zone and an empty pet
    // name, which must survive as stored and not be replaced by their fallbacks.
    const std::vector<DockWidget> widgets = {
        DockWidget::clock(Clock::defaultConfiguration()),
        DockWidget::clock({Clock::Format::digital12, true, false, "Asia/Tokyo"}),
        DockWidget::clock({Clock::Format::analog, false, true, "Not/AZone"}),
        DockWidget::shelf(),
        DockWidget::spaceIndicator(),
        DockWidget::liveDock(),
        DockWidget::pet(Pet::defaultConfiguration()),
        DockWidget::pet({Pet::Species::blob, ""}),
    };
    for (const auto& widget : widgets) {
        const std::string text = writeJsonCompact(encodeJson(widget));
        EXPECT_EQ(decodeWidget(text), widget) << text;
    }
    // The exact form the dock files hold, the unknown zone written back as stored.
    EXPECT_EQ(writeJsonCompact(encodeJson(widgets[2])),
              R"({"clock":{"_0":{"format":"analog","showsDate":true,"showsSeconds":false,)"
              R"("timeZoneIdentifier":"Not\/AZone"}}})");
    // An unset time zone leaves its key out; it is not written as null. The reader accepts both
    // forms.
    EXPECT_EQ(writeJsonCompact(encodeJson(DockWidget::clock(Clock::defaultConfiguration()))),
              R"({"clock":{"_0":{"format":"digital24","showsDate":true,"showsSeconds":false}}})");
    EXPECT_EQ(writeJsonCompact(encodeJson(widgets[6])), R"({"pet":{"_0":{"name":"Pimlo","species":"cat"}}})");
    EXPECT_EQ(writeJsonCompact(encodeJson(DockWidget::shelf())), R"({"shelf":{}})");
}

TEST(DockWidget, ReaderTakesOnlyCaseNamesAndIgnoresPayloadOfEmptyCases) {
    // Only keys that are case names count towards the single key a widget must have, so "note"
    // does no harm. The content of an empty case is not looked at, but it must still be an object:
    // {"shelf": 1} fails in the next test.
    EXPECT_EQ(decodeWidget(R"({"shelf": {"anything": [1, 2]}, "note": 5})"), DockWidget::shelf());
    EXPECT_EQ(
        decodeWidget(R"({"clock": {"_0": {"format": "digital24", "showsSeconds": true, "showsDate": false,
                                                 "timeZoneIdentifier": null, "extra": 1}, "x": 2}})"),
        DockWidget::clock({Clock::Format::digital24, true, false, std::nullopt}));
}

TEST(DockWidget, MalformedWidgetsFail) {
    // Reported when the number of known case names is not one: two in the first case, none in {},
    // and none in {"aquarium": {}}, since an unknown key is not counted.
    const char* const invalidKeys = "Invalid number of keys found, expected one.";
    struct Case {
        const char* json;
        const char* message; // exact text where the format is fixed
    };
    // From the fourth case on, the payload or the outer value is at fault. Unlike a dock style, a
    // clock has no defaults for missing fields: leaving out showsDate fails, and 0 is not accepted
    // as false.
    const Case cases[] = {
        {R"({"clock": {"_0": {"format": "analog", "showsSeconds": false, "showsDate": true}}, "shelf": {}})",
         invalidKeys},
        {R"({})", invalidKeys},
        {R"({"aquarium": {}})", invalidKeys},
        {R"({"clock": {}})", nullptr},
        {R"({"clock": {"_0": null}})", nullptr},
        {R"({"clock": {"_0": {"format": "analog", "showsSeconds": false}}})", nullptr},
        {R"({"clock": {"_0": {"format": "Analog", "showsSeconds": false, "showsDate": true}}})", nullptr},
        {R"({"clock": {"_0": {"format": "analog", "showsSeconds": 0, "showsDate": true}}})", nullptr},
        {R"({"clock": {"_0": {"format": "analog", "showsSeconds": false, "showsDate": true,
                              "timeZoneIdentifier": 3}}})",
         nullptr},
        {R"({"pet": {"_0": {"species": "fish", "name": "Nemo"}}})", nullptr},
        {R"({"pet": {"_0": {"species": "cat"}}})", nullptr},
        {R"({"shelf": 1})", nullptr},
        {R"([])", nullptr},
    };
    for (const auto& c : cases) {
        // EXPECT_THROW would not give access to the message, so the exception is caught by hand.
        // Any other exception type leaves the loop and fails the test.
        try {
            (void)decodeWidget(c.json);
            ADD_FAILURE() << c.json << " decoded";
        } catch (const DecodingError& e) {
            if (c.message != nullptr) {
                EXPECT_STREQ(e.what(), c.message) << c.json;
            }
        }
    }
}

TEST(DockWidget, NamesSymbolsSpansAndDrops) {
    struct Case {
        DockWidget widget;
        const char* name;
        const char* symbol;
        double span;
    };
    // A digital clock starts at 1.6 for 24-hour or 1.9 for 12-hour time and grows by 0.4 with
    // seconds, so 12-hour with seconds gives 1.9 + 0.4 = 2.3. An analog clock stays at 1.0 even
    // with seconds on. A pet is called by its own name; only an empty one falls back to
    // "Mochling", while a single space counts as a name.
    const Case cases[] = {
        {DockWidget::clock({Clock::Format::digital24, false, true, {}}), "Clock", "clock", 1.6},
        {DockWidget::clock({Clock::Format::digital24, true, true, {}}), "Clock", "clock", 2.0},
        {DockWidget::clock({Clock::Format::digital12, false, true, {}}), "Clock", "clock", 1.9},
        {DockWidget::clock({Clock::Format::digital12, true, true, {}}), "Clock", "clock", 2.3},
        {DockWidget::clock({Clock::Format::analog, true, true, {}}), "Clock", "clock", 1.0},
        {DockWidget::shelf(), "Shelf", "tray.full", 2.2},
        {DockWidget::spaceIndicator(), "Space Indicator", "square.on.square", 1.5},
        {DockWidget::liveDock(), "Live Dock", "dock.rectangle", 1.0},
        {DockWidget::pet({Pet::Species::dog, "Rex"}), "Rex", "pawprint.fill", 1.2},
        {DockWidget::pet({Pet::Species::dog, ""}), "Mochling", "pawprint.fill", 1.2},
        {DockWidget::pet({Pet::Species::dog, " "}), " ", "pawprint.fill", 1.2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.widget.displayName(), c.name);
        EXPECT_EQ(c.widget.symbolName(), c.symbol);
        // Compared with a tolerance of a few units in the last place, since a sum such as 1.9 +
        // 0.4 need not equal the literal 2.3 exactly.
        EXPECT_DOUBLE_EQ(c.widget.mainAxisSpan(), c.span) << c.name;
        EXPECT_EQ(c.widget.acceptsFileDrops(), c.widget.tag() == DockWidget::Tag::shelf);
    }
}

TEST(DockWidget, AllInsertableListsFiveWidgetsWithDefaults) {
    const auto widgets = DockWidget::allInsertable();
    // Stops the test on a wrong size, because the lines below index up to 4.
    ASSERT_EQ(widgets.size(), 5u);
    EXPECT_EQ(widgets[0], DockWidget::clock({Clock::Format::digital24, false, true, std::nullopt}));
    EXPECT_EQ(widgets[1], DockWidget::shelf());
    EXPECT_EQ(widgets[2], DockWidget::spaceIndicator());
    EXPECT_EQ(widgets[3], DockWidget::liveDock());
    EXPECT_EQ(widgets[4], DockWidget::pet({Pet::Species::cat, "Pimlo"}));
}

TEST(DockWidget, ClockPatternsIgnoreTheDateAndAnalogHasNone) {
    // The date flag differs between the cases on purpose: it must not change the pattern, which
    // depends only on the format and on seconds.
    EXPECT_EQ((Clock{Clock::Format::digital24, false, false, {}}).timeFormat(), "HH:mm");
    EXPECT_EQ((Clock{Clock::Format::digital24, true, true, {}}).timeFormat(), "HH:mm:ss");
    EXPECT_EQ((Clock{Clock::Format::digital12, false, true, {}}).timeFormat(), "h:mm a");
    EXPECT_EQ((Clock{Clock::Format::digital12, true, false, {}}).timeFormat(), "h:mm:ss a");
    EXPECT_EQ((Clock{Clock::Format::analog, true, true, {}}).timeFormat(), "");
}

TEST(DockWidget, ClockTimeZoneFallsBackToTheCurrentZone) {
    // getenv returns null when TZ is not set, which differs from an empty value, so the pointer is
    // kept to tell the two apart at the end. The text is copied because setenv may invalidate what
    // the pointer refers to.
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    setenv("TZ", "America/Denver", 1);

    // These checks use EXPECT and not ASSERT, so a failed one does not return early and skip
    // restoring TZ below.
    EXPECT_EQ((Clock{Clock::Format::analog, false, true, "Asia/Tokyo"}).timeZone().identifier(),
              "Asia/Tokyo");
    // An identifier the system does not know behaves like an unset one. Only the lookup falls
    // back; the stored text is not changed, as the round trip above shows.
    EXPECT_EQ((Clock{Clock::Format::analog, false, true, "Mars/Olympus"}).timeZone(), TimeZone::current());
    EXPECT_EQ((Clock{Clock::Format::analog, false, true, std::nullopt}).timeZone(), TimeZone::current());
    EXPECT_EQ(TimeZone::current().identifier(), "America/Denver");

    if (saved) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
}

TEST(DockWidget, ClockFormatsAndPetSpeciesListTheirCasesWithDisplayNames) {
    std::vector<std::string_view> formats;
    for (const auto format : Clock::Format::allCases()) {
        formats.push_back(format.displayName());
    }
    EXPECT_EQ(formats, (std::vector<std::string_view>{"24-Hour", "12-Hour", "Analog"}));
    std::vector<std::string_view> species;
    for (const auto kind : Pet::Species::allCases()) {
        species.push_back(kind.displayName());
    }
    EXPECT_EQ(species, (std::vector<std::string_view>{"Cat", "Dog", "Bird", "Blob"}));
}

TEST(DockWidget, PetFacesAreTheExactTexts) {
    using S = Pet::Species;
    // The faces are spelled as code point escapes, because several characters look alike and a
    // near match would be hard to spot. S(...) turns the case constant into a species value whose
    // methods can be called.
    EXPECT_EQ(S(S::cat).happyFace(), "\u2261^\u25D5\u1D25\u25D5^\u2261");
    EXPECT_EQ(S(S::cat).idleFaces()[0], "\u2261^\u00B7-\u00B7^\u2261");
    EXPECT_EQ(S(S::dog).idleFaces()[1], "U\u30FB\u03C9\u30FBU");
    EXPECT_EQ(S(S::dog).sleepyFace(), "U-\u1D25-U");
    EXPECT_EQ(S(S::blob).idleFaces()[0], "(\u00B0\u25A1\u00B0)");
    // The bird has no sleepy face of its own: it is the third idle face, so the two must change
    // together.
    EXPECT_EQ(S(S::bird).sleepyFace(), S(S::bird).idleFaces()[2]);
}
