/*
 * Drives the analytics service against a simulated platform and checks what it counts, when it
 * sends a batch and what becomes of the counts afterwards. Tracking raises a counter and leaves
 * the flush check to the loop, so a test tracks events, runs the loop and then looks at the
 * recorded requests, the log and the counters. Answers are queued before the loop runs, or handed
 * over later where a request has to stay open for a while.
 */
#include "Foundation/Json.hpp"
#include "Services/Analytics.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;
using Event = Analytics::Event;

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    // Members are built in the order they are declared, so the simulated platform exists before
    // the shared service is asked for.
    Analytics& analytics = Analytics::shared();

    void enable(bool on = true) { mac.userDefaults().standard().set("analyticsEnabled", on); }
    // Needs at least one recorded request: back() on an empty list is undefined.
    Json lastBody() { return Json::parse(mac.http().requests().back().body); }
};

} // namespace

TEST_F(AnalyticsTest, CountsNothingWhileDisabled) {
    for (int i = 0; i < 5; ++i) {
        analytics.track(Event::dockCreated);
    }
    // More than an hour passes, so the hourly limit cannot be what keeps the request from going
    // out.
    mac.loop().advance(4000);
    analytics.flush();
    EXPECT_TRUE(analytics.counters().empty());
    EXPECT_TRUE(mac.http().requests().empty());
    EXPECT_TRUE(mac.log().records().empty());
}

TEST_F(AnalyticsTest, FirstEventOfARunFlushesOneBatch) {
    enable();
    mac.http().enqueueStatus(202);
    analytics.track(Event::dockCreated);
    analytics.track(Event::dockCreated); // counted before the flush check runs
    analytics.track(Event::appLaunched);
    mac.loop().runPending();

    ASSERT_EQ(mac.http().requests().size(), 1u);
    const HttpRequest& request = mac.http().requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url.path(), "/api/event");
    EXPECT_EQ(request.url.scheme(), "https");
    EXPECT_EQ(request.timeoutSeconds, 60);
    EXPECT_EQ(request.headers, (std::map<std::string, std::string>{{"Content-Type", "application/json"}}));
    const Json body = lastBody();
    EXPECT_EQ(body["name"], "batch");
    EXPECT_TRUE(body["url"].get<std::string>().starts_with("app:"));
    EXPECT_TRUE(body["domain"].is_string());
    EXPECT_EQ(body["props"], (Json{{"dock_created", 2}, {"app_launched", 1}}));
    EXPECT_TRUE(mac.log().contains("Tracked: dock_created", "analytics"));
    // The log counts kinds of event, not occurrences: three events were tracked, under two names.
    EXPECT_TRUE(mac.log().contains("Analytics flushed: 2 events.", "analytics"));
    EXPECT_TRUE(analytics.counters().empty());
    EXPECT_EQ(analytics.lastFlush(), mac.loop().now());
}

TEST_F(AnalyticsTest, FlushesAgainOnlyAfterAnHour) {
    enable();
    mac.http().enqueueStatus(202);
    mac.http().enqueueStatus(202);
    analytics.track(Event::presetSwitched);
    mac.loop().runPending();
    // The hour must be exceeded, not just reached: at 3600 s the event is held, at 3600.5 s the
    // next one sends both.
    mac.loop().advance(3600);
    analytics.track(Event::presetSwitched); // exactly 3600 s: not yet
    mac.loop().runPending();
    EXPECT_EQ(mac.http().requests().size(), 1u);
    mac.loop().advance(0.5);
    analytics.track(Event::presetCreated);
    mac.loop().runPending();
    ASSERT_EQ(mac.http().requests().size(), 2u);
    EXPECT_EQ(lastBody()["props"], (Json{{"preset_switched", 1}, {"preset_created", 1}}));
}

TEST_F(AnalyticsTest, ResponsesOtherThan202DropTheBatch) {
    enable();
    mac.http().enqueueStatus(200);
    analytics.track(Event::itemAdded);
    mac.loop().runPending();
    EXPECT_TRUE(mac.log().contains("Analytics flush returned HTTP 200.", "analytics"));
    // The server did answer, so the counts are not put back, unlike after a transport failure.
    EXPECT_TRUE(analytics.counters().empty());
}

TEST_F(AnalyticsTest, ANonHttpResponseCountsAsDelivered) {
    enable();
    mac.http().enqueueNonHttpResponse();
    analytics.track(Event::altTabOpened);
    mac.loop().runPending();
    EXPECT_TRUE(mac.log().contains("Analytics flushed: 1 events."));
}

TEST_F(AnalyticsTest, TransportFailurePutsTheCountsBackForTheNextBatch) {
    enable();
    mac.http().enqueueFailure("The request timed out");
    analytics.track(Event::dockDeleted);
    mac.loop().runPending();
    EXPECT_TRUE(mac.log().contains("Analytics flush failed: The request timed out.", "analytics"));
    EXPECT_EQ(analytics.counters().at(Event::dockDeleted), 1);

    for (int i = 0; i < 3; ++i) {
        analytics.track(Event::dockDeleted); // the failed attempt still counts as the last flush
    }
    mac.loop().runPending();
    EXPECT_EQ(mac.http().requests().size(), 1u);
    mac.http().enqueueStatus(202);
    // A direct flush does not wait for the hour to pass. The batch holds the one count put back
    // plus the three tracked since, 4 in all.
    analytics.flush(); // as at quit
    mac.loop().runPending();
    EXPECT_EQ(lastBody()["props"], (Json{{"dock_deleted", 4}}));
}

TEST_F(AnalyticsTest, EventsCountedWhileAFlushWaitsGoIntoTheNextBatch) {
    enable();
    analytics.track(Event::dockCreated);
    mac.loop().runPending(); // request sent, unanswered
    analytics.track(Event::dockCreated);
    mac.loop().runPending();
    EXPECT_EQ(mac.http().requests().size(), 1u);
    // No response and an error text make this a transport failure.
    mac.http().answerNext(HttpResult{std::nullopt, "offline"});
    mac.loop().runPending();
    // The returned count is added to the one made meanwhile, 1 + 1; overwriting either would leave
    // 1.
    EXPECT_EQ(analytics.counters().at(Event::dockCreated), 2);
}

TEST_F(AnalyticsTest, FlushWithNothingCountedOrWhileDisabledSendsNothing) {
    enable();
    analytics.flush();
    // An empty flush does not count as one, so it leaves the time of the last flush alone.
    EXPECT_EQ(analytics.lastFlush(), Date::distantPast());
    analytics.track(Event::dockCreated);
    // Switched off between the tracking and the check that the loop runs, which therefore has to
    // look at the setting again.
    enable(false);
    mac.loop().runPending();
    analytics.flush();
    EXPECT_TRUE(mac.http().requests().empty());
    EXPECT_EQ(analytics.counters().at(Event::dockCreated), 1); // kept for when it is on again
    enable();
    mac.http().enqueueStatus(202);
    analytics.flush();
    mac.loop().runPending();
    EXPECT_EQ(lastBody()["props"], (Json{{"dock_created", 1}}));
}

TEST_F(AnalyticsTest, EndpointAndIdentityComeFromInformationKeys) {
    mac.bundle().info[InfoKey::analyticsEndpoint] = "https://stats.example.org/api/event";
    mac.bundle().info[InfoKey::analyticsDomain] = "example.org";
    Analytics configured(mac.scheduler(), mac.userDefaults().standard(), mac.http(), mac.bundle());
    enable();
    configured.track(Event::appLaunched);
    mac.loop().runPending();
    ASSERT_EQ(mac.http().requests().size(), 1u);
    EXPECT_EQ(mac.http().requests()[0].url.host(), "stats.example.org");
    EXPECT_EQ(lastBody()["domain"], "example.org");
}

TEST_F(AnalyticsTest, AnswersArrivingAfterTheServiceIsGoneAreIgnored) {
    enable();
    {
        // The inner scope destroys the service while its request is still unanswered.
        Analytics shortLived(mac.scheduler(), mac.userDefaults().standard(), mac.http(), mac.bundle());
        shortLived.track(Event::appLaunched);
        mac.loop().runPending();
    }
    // A 202 would log a delivered batch if the answer still reached the service, so the missing
    // log line shows that it was dropped.
    mac.http().answerNext(HttpResult{HttpResponse{202, {}, {}}, {}});
    mac.loop().runPending();
    EXPECT_FALSE(mac.log().contains("Analytics flushed: 1 events."));
}
