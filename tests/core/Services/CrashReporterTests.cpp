/*
 * Checks when the crash reporter starts its client, what it hands over and how it behaves while it
 * is off. The fixture puts a DSN in the simulated bundle; a test then sets the enabling default,
 * makes a reporter and calls startIfAuthorised. The outcome is read back from the simulated
 * client, the user defaults and the log. The default is consulted at the start call and not at
 * construction, so a reporter made first can still be enabled afterwards.
 */
#include "Services/CrashReporter.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace korvane;

namespace {

constexpr const char* dsn = "https://key@errors.example.test/42";

class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override { mac.bundle().info[InfoKey::crashReportingDsn] = dsn; }

    void enable(PropertyValue value = true) { defaults.set(CrashReporter::enabledKey, std::move(value)); }
    // Every call gives a new reporter over the same client and defaults, so a second call stands
    // for the next launch of the app.
    CrashReporter makeReporter() { return CrashReporter(mac.crashReportClient(), defaults, mac.bundle()); }

    // Must stay the first member: the two references below are bound to objects that it owns, and
    // members are initialised in declaration order.
    SimulatedMac mac;
    UserDefaults& defaults = mac.userDefaults().standard();
    SimCrashReportClient& client = mac.crashReportClient();
};

TEST_F(CrashReporterTest, startsTheClientWithTheFixedOptionsAndAStoredAnonymousId) {
    mac.bundle().info[InfoKey::shortVersion] = "2.1.0";
    mac.bundle().info[InfoKey::bundleVersion] = "77";
    enable();
    auto reporter = makeReporter();
    reporter.startIfAuthorised();

    ASSERT_TRUE(reporter.isStarted());
    ASSERT_TRUE(client.options());
    EXPECT_EQ(client.options()->dsn, dsn);
    EXPECT_EQ(client.options()->environment, "production");
    // Built from the short version and the bundle version: 2.1.0 and 77 give 2.1.0+77 after the @.
    EXPECT_EQ(client.options()->releaseName, "Korvane@2.1.0+77");
    EXPECT_TRUE(client.options()->enableCrashHandler);
    EXPECT_TRUE(client.options()->enableAutoSessionTracking);
    EXPECT_EQ(client.options()->sessionTrackingIntervalMillis, 30000);
    EXPECT_FALSE(client.options()->sendDefaultPii);
    const auto stored = defaults.stringForKey(CrashReporter::anonymousIdKey);
    ASSERT_TRUE(stored);
    // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters.
    EXPECT_EQ(stored->size(), 36u);
    EXPECT_TRUE(Uuid::parse(*stored));
    EXPECT_EQ(*stored, Uuid::parse(*stored)->uuidString()); // upper case
    EXPECT_EQ(client.user(), stored);

    reporter.startIfAuthorised(); // a second call does nothing
    EXPECT_EQ(client.startCount(), 1);

    // The next launch keeps the same id.
    auto nextLaunch = makeReporter();
    // This reporter finds the id in the defaults and hands it on instead of making another, so one
    // installation keeps one user.
    nextLaunch.startIfAuthorised();
    EXPECT_EQ(client.user(), stored);
}

TEST_F(CrashReporterTest, aStoredIdOfAnyFormIsUsedAsItStands) {
    // Set before the start, because a start makes an id only when none is stored. The stored text
    // is not checked for being a UUID.
    defaults.set(CrashReporter::anonymousIdKey, "not-a-uuid");
    enable();
    auto reporter = makeReporter();
    reporter.startIfAuthorised();
    EXPECT_EQ(client.user(), "not-a-uuid");
}

TEST_F(CrashReporterTest, missingVersionKeysGiveDefaultsInTheReleaseName) {
    // The name can be asked for without a start. Each missing part gets its own default, so a
    // short version of 1.4 alone gives 1.4+0.
    EXPECT_EQ(makeReporter().releaseName(), "Korvane@0.0.0+0");
    mac.bundle().info[InfoKey::shortVersion] = "1.4";
    EXPECT_EQ(makeReporter().releaseName(), "Korvane@1.4+0");
}

TEST_F(CrashReporterTest, staysOffUnlessTheKeyIsTrueAndADsnIsConfigured) {
    struct Case {
        // An empty optional leaves the key unset, which is a different case from storing false.
        std::optional<PropertyValue> enabled;
        std::optional<std::string> configuredDsn;
        bool starts;
    };
    // Only the row with both true and a DSN starts. An empty DSN counts as a missing one.
    const Case cases[] = {
        {std::nullopt, dsn, false},  {false, dsn, false},          {true, dsn, true},
        {true, std::nullopt, false}, {true, std::string(), false},
    };
    for (const auto& c : cases) {
        // The fixture's Mac already has a DSN, and an id or log line from one row would disturb
        // the next, so each row gets its own.
        SimulatedMac fresh;
        if (c.enabled) {
            fresh.userDefaults().standard().set(CrashReporter::enabledKey, *c.enabled);
        }
        if (c.configuredDsn) {
            fresh.bundle().info[InfoKey::crashReportingDsn] = *c.configuredDsn;
        }
        CrashReporter reporter(fresh.crashReportClient(), fresh.userDefaults().standard(), fresh.bundle());
        reporter.startIfAuthorised();
        EXPECT_EQ(reporter.isStarted(), c.starts);
        EXPECT_EQ(fresh.crashReportClient().startCount(), c.starts ? 1 : 0);
        // No id is made for a reporter that never starts.
        EXPECT_EQ(fresh.userDefaults().standard().object(CrashReporter::anonymousIdKey).has_value(),
                  c.starts);
        const bool saysWhy = fresh.log().contains(
            "Crash reporting is enabled but no DSN is configured; reports stay off.", "crash");
        // Only the last two rows expect the message. With the key unset or false the reporter
        // stays off without a word, since nobody asked for reports.
        EXPECT_EQ(saysWhy, c.enabled == PropertyValue(true) && !c.starts);
    }
}

TEST_F(CrashReporterTest, aClientThatRefusesToStartLeavesTheReporterOff) {
    client.rejectStarts();
    enable();
    auto reporter = makeReporter();
    reporter.startIfAuthorised();
    EXPECT_FALSE(reporter.isStarted());
    // The id is stored only once the client has started, so a refused start leaves no trace in the
    // defaults.
    EXPECT_FALSE(defaults.object(CrashReporter::anonymousIdKey).has_value());
    EXPECT_FALSE(mac.log().contains("Crash reporting started for %{private}s.", "crash"));

    reporter.captureError(std::runtime_error("never sent"));
    reporter.addBreadcrumb("dock", "moved");
    reporter.stop();
    // Counts by the message's format, so a captured error with any text would show up here.
    EXPECT_EQ(mac.log().countFormat("Captured error: %s"), 0u);
    EXPECT_TRUE(client.breadcrumbs().empty());
    // stop reaches the client only from a started reporter.
    EXPECT_EQ(client.closeCount(), 0);
}

TEST_F(CrashReporterTest, capturedErrorsCarryTheirContextAndLeaveTheHookWithoutUserOrRequest) {
    enable();
    auto reporter = makeReporter();
    reporter.startIfAuthorised();
    reporter.captureError(std::runtime_error("The data folder is unreadable."),
                          std::map<std::string, Json>{{"phase", "boot"}});

    ASSERT_EQ(client.sentEvents().size(), 1u);
    const CrashEvent& event = client.sentEvents()[0];
    EXPECT_EQ(event.message, "The data folder is unreadable.");
    EXPECT_EQ(event.extra, (std::map<std::string, Json>{{"phase", "boot"}}));
    // The client was given the anonymous id as its user at the start, yet the event that goes out
    // carries neither that nor a request.
    EXPECT_FALSE(event.userId);
    EXPECT_FALSE(event.request);
    EXPECT_TRUE(mac.log().contains("Captured error: The data folder is unreadable.", "crash"));
}

TEST_F(CrashReporterTest, capturesAndBreadcrumbsDoNothingBeforeAStartAndAfterAStop) {
    auto reporter = makeReporter();
    reporter.captureError(std::runtime_error("lost"), std::map<std::string, Json>{{"phase", "boot"}});
    reporter.addBreadcrumb("dock", "moved");
    reporter.stop();
    EXPECT_TRUE(client.sentEvents().empty());
    EXPECT_TRUE(client.breadcrumbs().empty());
    EXPECT_EQ(client.closeCount(), 0);
    EXPECT_EQ(mac.log().countFormat("Captured error: %s"), 0u);

    enable();
    reporter.startIfAuthorised();
    reporter.addBreadcrumb("dock", "moved");
    // Exactly one: the breadcrumb added before the start was dropped, not held back until the
    // client was running.
    ASSERT_EQ(client.breadcrumbs().size(), 1u);
    EXPECT_EQ(client.breadcrumbs()[0].level, BreadcrumbLevel::info);
    EXPECT_EQ(client.breadcrumbs()[0].category, "dock");
    EXPECT_EQ(client.breadcrumbs()[0].message, "moved");
    reporter.stop();
    // The earlier stop, made before any start, is not in this count.
    EXPECT_EQ(client.closeCount(), 1);
    EXPECT_FALSE(reporter.isStarted());
    reporter.captureError(std::runtime_error("after stop"));
    EXPECT_TRUE(client.sentEvents().empty());
}

} // namespace
