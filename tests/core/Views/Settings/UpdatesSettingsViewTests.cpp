/*
 * Covers the update check: comparing versions, decoding a release and resolving its link, and the
 * page that fetches it over simulated HTTP. A check reads the feed address from the bundle, sends
 * a request and, once the loop delivers the answer, sets the status, the release and the checking
 * flag. Tests either queue an answer beforehand or leave the request open and answer it later;
 * both need the loop to run before the result shows. A failed check changes the status but keeps
 * the release found earlier.
 */
#include "SimulatedMac.hpp"
#include "Views/Settings/UpdatesSettingsView.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

TEST(ZarvelRelease, ComparesDottedVersionsPieceByPiece) {
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    };
    // Pieces compare as numbers from the left, and missing ones count as 0: "1.10" beats "1.9"
    // because 10 is more than 9, while "1.2" equals "1.2.0". In "2.0-beta" the piece "0-beta" is
    // no number, which leaves 2 against 2.0, so it is not newer.
    for (const auto& c : std::vector<Case>{
             {"1.2", "1.2.0", false},
             {"1.10", "1.9", true},
             {"10", "9.9", true},
             {"2.0-beta", "2.0", false},
             {"1.2.1", "1.2", true},
             {"1.-1", "1.0", false},
             {"1..2.", "1.1", true},               // empty pieces are dropped
             {"1.x.3", "1.2", true},               // a piece that is no number is skipped: 1.3
             {"+2", "1", true},                    // a leading plus reads
             {"", "", false},                      // nothing against nothing
             {"0.0.1", "0", true},                 // the installed version without information
             {"99999999999999999999", "1", false}, // out of range: dropped, so 0
             {"1.2", "1.2", false},
         }) {
        EXPECT_EQ(ZarvelRelease::isNewer(c.candidate, c.current), c.newer)
            << c.candidate << " vs " << c.current;
    }
}

TEST(ZarvelRelease, ResolvesTheDownloadAgainstTheFeedAndOffersOnlyWebLinks) {
    // The last path piece matters: a relative link replaces "latest.json", and "../" climbs out of
    // "/feed/".
    const Url feed = *Url::parse("https://updates.example.com/feed/latest.json");
    struct Case {
        const char* dmg;
        std::optional<std::string> link;
    };
    for (const auto& c : std::vector<Case>{
             {"Korvane-2.0.dmg", "https://updates.example.com/feed/Korvane-2.0.dmg"},
             {"../files/K.dmg", "https://updates.example.com/files/K.dmg"},
             {"/K.dmg", "https://updates.example.com/K.dmg"},
             {"//cdn.example.net/K.dmg", "https://cdn.example.net/K.dmg"},
             {"http://mirror.example.org/K.dmg", "http://mirror.example.org/K.dmg"},
             // Anything but a web address gives no link, never a file link to "/".
             {"file:///Applications/Calculator.app", std::nullopt},
             {"korvane-evil://run", std::nullopt},
             {"not a url", std::nullopt},
             {"", "https://updates.example.com/feed/latest.json"},
         }) {
        // The link goes in unescaped, so a case with a quote or a backslash would break the JSON.
        const std::string body = std::string(R"({"version":"2.0","notes":"n","dmg":")") + c.dmg + "\"}";
        const auto release = ZarvelRelease::decode(body);
        // Decoding accepts links of any kind; only resolving drops those that are not for the web.
        ASSERT_TRUE(release) << c.dmg;
        const auto resolved = release->resolved(feed);
        EXPECT_EQ(resolved.downloadURL ? std::optional(resolved.downloadURL->absoluteString()) : std::nullopt,
                  c.link)
            << c.dmg;
    }
}

TEST(ZarvelRelease, DecodesOnlyAnObjectWithThreeStrings) {
    // Unknown keys are ignored and empty notes are allowed.
    EXPECT_TRUE(ZarvelRelease::decode(R"({"version":"1","dmg":"a","notes":"","extra":5})"));
    // Refused are text that is no JSON, a top level that is no object, a field that is missing,
    // null or a number, and, last, an object without its closing brace.
    for (const char* body : {"", "garbage", "[]", "\"text\"", R"({"version":2,"dmg":"a","notes":"n"})",
                             R"({"version":"2","notes":"n"})", R"({"version":"2","dmg":null,"notes":"n"})",
                             "{\"version\":\"2\",\"dmg\":\"a\",\"notes\":\"n\""}) {
        EXPECT_FALSE(ZarvelRelease::decode(body)) << body;
    }
}

class UpdatesSettingsViewTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    UpdatesSettingsView page{mac.http(), mac.bundle(), mac.scheduler()};

    // The page already exists when these values are set, so it must read the bundle at each use
    // and not keep what it saw when built. Tests that erase or change a value later rely on this
    // too.
    UpdatesSettingsViewTest() {
        mac.bundle().info["CFBundleShortVersionString"] = "1.4.2";
        mac.bundle().info["ZarvelUpdateFeedURL"] = "https://updates.example.com/feed/latest.json";
    }
    // Builds a feed document with fixed notes. The default link is relative, so it resolves
    // against the feed's own folder.
    static std::string feed(const std::string& version, const std::string& dmg = "Korvane.dmg") {
        return R"({"version":")" + version + R"(","dmg":")" + dmg + R"(","notes":"Faster docks."})";
    }
    // Runs one whole check. The answer has to be queued before the request is sent, and the loop
    // then delivers it.
    void check(auto enqueue) {
        enqueue();
        page.checkAgain();
        mac.loop().runPending();
    }
};

} // namespace

TEST_F(UpdatesSettingsViewTest, StartsCheckingOnAppearAndShowsANewerRelease) {
    // The text is there before any check has begun, so only the flag tells whether one is running.
    EXPECT_EQ(*page.status, "Checking for updates…");
    page.appear();
    EXPECT_TRUE(*page.isChecking);
    EXPECT_EQ(page.checkButtonTitle(), "Checking…");
    EXPECT_FALSE(page.checkButtonEnabled());
    ASSERT_EQ(mac.http().requests().size(), 1u);
    EXPECT_EQ(mac.http().requests()[0].method, "GET");
    EXPECT_EQ(mac.http().requests()[0].url.absoluteString(), "https://updates.example.com/feed/latest.json");
    // The button does not start a second check meanwhile.
    page.checkAgain();
    EXPECT_EQ(mac.http().requests().size(), 1u);

    // No answer was queued, so the request has stayed open until here and the running state could
    // be looked at first.
    mac.http().answerNext({HttpResponse{200, feed("1.5"), {}}, {}});
    mac.loop().runPending();
    EXPECT_EQ(*page.status, "Version 1.5 is available.");
    EXPECT_FALSE(*page.isChecking);
    EXPECT_EQ(page.checkButtonTitle(), "Check Again");
    EXPECT_TRUE(page.showsRelease());
    // The star reads the observed property; the arrow then reaches into the optional, which must
    // hold a release.
    EXPECT_EQ((*page.release)->notes, "Faster docks.");
    EXPECT_EQ(page.downloadTitle(), "Download 1.5");
    EXPECT_EQ((*page.release)->downloadURL->absoluteString(), "https://updates.example.com/feed/Korvane.dmg");
}

TEST_F(UpdatesSettingsViewTest, EveryFailureEndsInItsStatusLineAndKeepsTheLastRelease) {
    // Gives the page a release to keep; without it there would be no download title to compare in
    // the loop.
    check([&] { mac.http().enqueueStatus(200, feed("2.0")); });
    ASSERT_TRUE(page.showsRelease());
    struct Case {
        std::function<void()> enqueue;
        const char* status;
    };
    // An answer that is not HTTP or has a status such as 404 or 301 means the list was not
    // reached; a lost connection or a body that cannot be used means the check failed. The 404
    // carries a valid newer release, which shows that the status decides before the body. The last
    // body is valid JSON too, with a link of 2 * 1024 * 1024 = 2097152 letters, so only its size
    // can refuse it.
    for (const auto& c : std::vector<Case>{
             {[&] { mac.http().enqueueFailure("The network connection was lost."); },
              "Could not check for updates."},
             {[&] { mac.http().enqueueFailure("Too many redirects."); }, "Could not check for updates."},
             {[&] { mac.http().enqueueNonHttpResponse(); }, "Could not reach the update list."},
             {[&] { mac.http().enqueueStatus(404, feed("3.0")); }, "Could not reach the update list."},
             {[&] { mac.http().enqueueStatus(301); }, "Could not reach the update list."},
             {[&] { mac.http().enqueueStatus(200, "<html>garbage</html>"); }, "Could not check for updates."},
             {[&] { mac.http().enqueueStatus(200, R"({"version":3,"dmg":"a","notes":"n"})"); },
              "Could not check for updates."},
             // A body far past any feed document is refused, not parsed.
             {[&] { mac.http().enqueueStatus(200, feed("3.0", std::string(2 * 1024 * 1024, 'a'))); },
              "Could not check for updates."},
         }) {
        check(c.enqueue);
        EXPECT_EQ(*page.status, c.status);
        EXPECT_FALSE(*page.isChecking);
        // The notes and the link of the earlier check stay.
        EXPECT_EQ(page.downloadTitle(), "Download 2.0") << c.status;
    }
}

TEST_F(UpdatesSettingsViewTest, AFeedThatNeverAnswersEndsAfterTheTimeOut) {
    page.appear();
    // The limit is 60 seconds: at 59.9 the check still runs, and the last 0.1 ends it.
    mac.loop().advance(59.9);
    EXPECT_TRUE(*page.isChecking);
    mac.loop().advance(0.1);
    EXPECT_FALSE(*page.isChecking);
    EXPECT_EQ(*page.status, "Could not check for updates.");
    // A late answer no longer counts.
    mac.http().answerNext({HttpResponse{200, feed("9.0"), {}}, {}});
    mac.loop().runPending();
    EXPECT_EQ(*page.status, "Could not check for updates.");
    EXPECT_FALSE(page.release->has_value());
}

TEST_F(UpdatesSettingsViewTest, TellsWhenThereIsNoFeedOrNothingNewer) {
    // Without an address the check ends within the call: no request is sent and the loop need not
    // run.
    mac.bundle().info.erase("ZarvelUpdateFeedURL");
    page.appear();
    EXPECT_EQ(*page.status, "No update address is set.");
    EXPECT_FALSE(*page.isChecking);
    EXPECT_TRUE(mac.http().requests().empty());

    mac.bundle().info["ZarvelUpdateFeedURL"] = "https://updates.example.com/latest.json";
    // The same version as the installed 1.4.2, so it is not newer.
    check([&] { mac.http().enqueueStatus(200, feed("1.4.2")); });
    EXPECT_EQ(*page.status, "You’re on the latest version.");
    EXPECT_FALSE(page.showsRelease());
    EXPECT_EQ(page.downloadTitle(), std::nullopt);
}

TEST_F(UpdatesSettingsViewTest, ANewerReleaseWithoutAWebLinkShowsItsNotesButNoDownload) {
    // The version is newer, so status and notes appear, but the link resolves to none and the
    // download title needs one.
    check([&] { mac.http().enqueueStatus(200, feed("2.0", "file:///etc/passwd")); });
    EXPECT_EQ(*page.status, "Version 2.0 is available.");
    EXPECT_TRUE(page.showsRelease());
    EXPECT_EQ(page.downloadTitle(), std::nullopt);
}

TEST_F(UpdatesSettingsViewTest, WithoutAnInstalledVersionAnyPositiveReleaseIsNewer) {
    // A missing version counts as "0", and 0.0.1 is above that.
    mac.bundle().info.erase("CFBundleShortVersionString");
    EXPECT_EQ(page.currentVersion(), "0");
    check([&] { mac.http().enqueueStatus(200, feed("0.0.1")); });
    EXPECT_TRUE(page.showsRelease());
    // The first piece reads as -1, which is below 0. Were it skipped, the 5 left over would count
    // as newer. The release shown by the check before is gone as well.
    check([&] { mac.http().enqueueStatus(200, feed("-1.5")); });
    EXPECT_FALSE(page.showsRelease());
}

TEST_F(UpdatesSettingsViewTest, AnAnswerAfterThePageHasGoneIsDropped) {
    // Held by pointer so that the page can be destroyed while its request is still open.
    auto gone = std::make_unique<UpdatesSettingsView>(mac.http(), mac.bundle(), mac.scheduler());
    gone->appear();
    gone.reset();
    mac.http().answerNext({HttpResponse{200, feed("2.0"), {}}, {}});
    // Goes past the 60 second limit, so both the answer and the time-out fall due after the page
    // is gone. The test passes if neither touches it.
    mac.loop().advance(120);
    SUCCEED();
}
