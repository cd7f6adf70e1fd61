/*
 * Pins the text forms and the arithmetic of small value types: dates, UUIDs, Base64, URLs and
 * rectangles. Tables of inputs go through a parser, which must give the expected value or
 * std::nullopt, and values are written out and read again to show that nothing is lost. URLs have
 * two entry points with different rules: Url::parse refuses text without a scheme, while
 * decodeJson<Url> keeps a relative reference as written and throws DecodingError for text it
 * refuses.
 */
#include "Foundation/Base64.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/Geometry.hpp"
#include "Foundation/Url.hpp"
#include "Foundation/Uuid.hpp"
#include "Models/UrlJsonCoding.hpp"

#include <gtest/gtest.h>

using namespace korvane;

TEST(Date, Iso8601WritesUtcWholeSecondsAndReadsItBack) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1709622489.75, "2024-03-05T07:08:09Z"}, // the fraction is dropped
        {-1, "1969-12-31T23:59:59Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {Date::distantPast().timeIntervalSince1970(), "0001-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Date(c.seconds).iso8601(), c.text);
        // The text carries whole seconds only, so the expected value is floored too: 1709622489.75
        // must read back as 1709622489.
        EXPECT_EQ(Date::fromIso8601(c.text), Date(std::floor(c.seconds))) << c.text;
    }
}

TEST(Date, Iso8601ReaderAcceptsOffsetsAndRejectsOtherForms) {
    // The offset is taken away to reach UTC: 08:08:09+01:00 is 07:08:09Z, and 06:08:09-0100 is one
    // hour later than written, also 07:08:09Z. The colon in the offset is optional.
    EXPECT_EQ(Date::fromIso8601("2024-03-05T08:08:09+01:00"), Date::fromIso8601("2024-03-05T07:08:09Z"));
    EXPECT_EQ(Date::fromIso8601("2024-03-05T06:08:09-0100"), Date::fromIso8601("2024-03-05T07:08:09Z"));
    // One defect per row: a space for the T, no zone, a fraction, 29 February in a common year,
    // month 13, a bare number, empty text, hour 24. The last two rows are well formed, but
    // applying the offset moves them out of range: midnight on 0000-01-01 at +01:00 is 23:00 UTC
    // on the last day of year -1.
    for (const char* bad :
         {"2024-03-05 07:08:09Z", "2024-03-05T07:08:09", "2024-03-05T07:08:09.5Z", "2023-02-29T00:00:00Z",
          "2024-13-01T00:00:00Z", "1709622489", "", "2024-03-05T24:00:00Z",
          // Accepted before, but written back as year -1 or 10000, which no longer read.
          "0000-01-01T00:00:00+01:00", "9999-12-31T23:59:59-01:00"}) {
        EXPECT_EQ(Date::fromIso8601(bad), std::nullopt) << bad;
    }
    // The extremes that stay within years 0000 to 9999 read and write back.
    for (const char* edge : {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00-01:00", "9999-12-31T23:59:59Z",
                             "9999-12-31T23:59:59+01:00"}) {
        // The year limit applies to the UTC instant, not to the written digits:
        // 0000-01-01T00:00:00-01:00 is 01:00 UTC on the same day and so still fits.
        const auto date = Date::fromIso8601(edge);
        ASSERT_TRUE(date) << edge;
        EXPECT_EQ(Date::fromIso8601(date->iso8601()), date) << edge;
    }
}

TEST(Date, LocalStampUsesTheLocalTimeZone) {
    // localStamp depends on the zone of the process, so TZ is set first and tzset makes the C
    // library read it. The setting stays in force for later tests in the same process.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(Date(1709622489).localStamp(), "20240305_070809");
}

TEST(Uuid, RandomIdentifiersAreVersionFourAndPrintUpperCase) {
    const Uuid a = Uuid::random();
    const Uuid b = Uuid::random();
    EXPECT_NE(a, b);
    const std::string text = a.uuidString();
    // The length must hold before the fixed positions below are indexed.
    ASSERT_EQ(text.size(), 36u);
    // Position 14 opens the third group (8 + 1 + 4 + 1) and holds the version digit. Position 19
    // opens the fourth, where the variant bits 10 leave only 8, 9, A or B.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
    EXPECT_EQ(Uuid::parse(text), a);
}

TEST(Uuid, ParsesEitherCaseAndRejectsMalformedText) {
    const auto lower = Uuid::parse("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f0");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->uuidString(), "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F0");
    // The first text has the right length, 36, but misplaced hyphens, so checking the length alone
    // would let it through. The second ends in g, which is no hex digit, and braces are not
    // stripped.
    for (const char* bad : {"0f1e2d3c4b5a-4978-8695-a4b3c2d1e0f0-", "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0fg",
                            "{0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f0}", ""}) {
        EXPECT_EQ(Uuid::parse(bad), std::nullopt) << bad;
    }
}

TEST(Base64, RoundTripsAndRejectsDamagedText) {
    // Lengths 0 to 4 cover each remainder of division by three, and so each amount of padding:
    // none, two, one, none, two.
    for (const Bytes& bytes : {Bytes{}, Bytes{0}, Bytes{0xFF, 0x00}, Bytes{1, 2, 3}, Bytes{1, 2, 3, 4}}) {
        EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
    }
    EXPECT_EQ(base64Encode(Bytes{'M', 'a'}), "TWE=");
    // In order: padding left out, padding in the middle, a space, and two valid texts joined,
    // which puts data after padding.
    for (const char* bad : {"TWE", "T=E=", "TW E", "TWE=TWE="}) {
        EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
    }
}

TEST(Url, ReadsTheParts) {
    // The host keeps its letter case and comes without the user or port. The path is
    // percent-decoded, so %20 reads as a space, and only the text after the last dot counts as the
    // extension.
    const auto url = Url::parse("https://user@Example.com:8443/a/My%20File.tar.gz?q=1#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "Example.com");
    EXPECT_EQ(url->path(), "/a/My File.tar.gz");
    EXPECT_EQ(url->query(), "q=1");
    EXPECT_EQ(url->lastPathComponent(), "My File.tar.gz");
    EXPECT_EQ(url->pathExtension(), "gz");
    EXPECT_FALSE(url->isFileUrl());
    EXPECT_EQ(Url::parse("no scheme here"), std::nullopt);
    EXPECT_EQ(Url::parse("relative/path"), std::nullopt);
}

TEST(Url, RecordsReadRelativeReferencesAsWritten) {
    // Refused before, which skipped the whole dock or preset file that held one.
    for (const char* text : {"Mail.app", "example.com/x", "a/b:c", "../Tools/x.app/", "?q=1"}) {
        // The text must survive unchanged in both directions. In "a/b:c" the colon follows a
        // slash, so "a/b" is not taken for a scheme.
        const Url url = decodeJson<Url>(Json(text));
        EXPECT_EQ(url.absoluteString(), text);
        EXPECT_EQ(encodeJson(url), Json(text));
        EXPECT_EQ(url.scheme(), "") << text;
        EXPECT_FALSE(url.isFileUrl()) << text;
    }
    // Without a scheme, "example.com" is simply the first part of the path.
    EXPECT_EQ(decodeJson<Url>(Json("example.com/x/y.txt")).lastPathComponent(), "y.txt");
    EXPECT_EQ(decodeJson<Url>(Json("https://example.org/a")).host(), "example.org");
    // Empty text, spaces and control characters, including DEL (7F), are refused even by this more
    // lenient reader.
    for (const char* refused : {"", "a b", "tab\there", "line\n", "del\x7F"}) {
        EXPECT_THROW(decodeJson<Url>(Json(refused)), DecodingError) << refused;
    }
}

TEST(Url, FileUrlsStandardizeAndCompose) {
    const Url app = Url::fileUrl("/Applications/Safe Browser.app", true);
    // With true as second argument the URL ends in a slash. filePath keeps that slash, while
    // lastPathComponent and pathExtension look past it.
    EXPECT_EQ(app.absoluteString(), "file:///Applications/Safe%20Browser.app/");
    EXPECT_TRUE(app.isFileUrl());
    EXPECT_EQ(app.lastPathComponent(), "Safe Browser.app");
    EXPECT_EQ(app.pathExtension(), "app");
    EXPECT_EQ(app.filePath(), "/Applications/Safe Browser.app/");

    struct Case {
        const char* in;
        const char* out;
    };
    // A trailing ".." leaves the slash of the parent, a ".." above the root is dropped, and the
    // query is left alone.
    for (const auto& c :
         {Case{"file:///a/./b/../c", "file:///a/c"}, Case{"file:///a/b/..", "file:///a/"},
          Case{"file:///../x", "file:///x"}, Case{"https://h/a/../b?x=1", "https://h/b?x=1"}}) {
        EXPECT_EQ(Url::parse(c.in)->standardized().absoluteString(), c.out) << c.in;
    }
    EXPECT_EQ(Url::parse("file:///a/b/")->deletingLastPathComponent().absoluteString(), "file:///a/");
    EXPECT_EQ(Url::fileUrl("/a").appendingPathComponent("b c.png").absoluteString(), "file:///a/b%20c.png");
    // The root has no component to name, so the slash itself is returned. In the next line a
    // leading dot marks a hidden name and does not start an extension.
    EXPECT_EQ(Url::parse("file:///")->lastPathComponent(), "/");
    EXPECT_EQ(Url::parse("file:///a/.hidden")->pathExtension(), "");
}

TEST(Geometry, RectangleOperationsInBottomLeftSpace) {
    const Rect screen(0, 0, 1440, 900);
    const Rect dock(100, -10, 200, 60);
    EXPECT_TRUE(screen.intersects(dock));
    // The dock spans y from -10 to 50, so only the 50 units from 0 up lie on the screen.
    EXPECT_EQ(screen.intersection(dock), Rect(100, 0, 200, 50));
    EXPECT_FALSE(screen.contains(dock));
    EXPECT_TRUE(screen.contains(Point{0, 0}));
    EXPECT_FALSE(screen.contains(Point{1440, 10})); // far edges are outside
    EXPECT_EQ(screen.intersection(Rect(2000, 0, 10, 10)), Rect());
    // Negative sizes are folded back to the lower corner: 10 - 4 = 6 and 10 - 6 = 4.
    EXPECT_EQ(Rect(10, 10, -4, -6).standardized(), Rect(6, 4, 4, 6));
    EXPECT_EQ(Rect(0, 0, 10, 10).unionWith(Rect(20, 20, 5, 5)), Rect(0, 0, 25, 25));
    // An operand without width or height still stretches the union; only a null one is ignored.
    EXPECT_EQ(Rect(0, 0, 10, 0).unionWith(Rect(20, 20, 5, 5)), Rect(0, 0, 25, 25));
    // A zero rectangle at the origin is not the null one, so it still pulls the union down to 0,
    // 0.
    EXPECT_EQ(Rect(20, 20, 5, 5).unionWith(Rect(0, 0, 0, 0)), Rect(0, 0, 25, 25));
    EXPECT_EQ(Rect::null().unionWith(Rect(1, 2, 0, 4)), Rect(1, 2, 0, 4));
    EXPECT_EQ(Rect(1, 2, 3, 4).unionWith(Rect::null()), Rect(1, 2, 3, 4));
    // The inset is taken from both sides: 10 - 2 * 2 = 6 wide and 10 - 2 * 3 = 4 high.
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(2, 3), Rect(2, 3, 6, 4));
    EXPECT_DOUBLE_EQ(dock.midY(), 20);
}
