/*
 * Tallies events in a map while the user default allows it and posts the tallies as one JSON
 * object. Tracking an event raises its count and posts a check to the scheduler; the check flushes
 * once the interval has passed, and the flush empties the map before it sends. A batch that could
 * not be encoded or got no response is added back to the map, where it waits for a later flush.
 */
#include "Services/Analytics.hpp"

#include "Foundation/JsonWriter.hpp"
#include "Foundation/Logger.hpp"
#include "Foundation/SharedInstance.hpp"
#include "Platform/Platform.hpp"

namespace korvane {
namespace {

// Where batches go unless the application's information keys say otherwise.
constexpr const char* defaultEndpoint = "https://analytics.korvane.app/api/event";
constexpr const char* defaultAppUrl = "app://com.korvane.app";
constexpr const char* defaultDomain = "korvane.app";

} // namespace

std::string_view Analytics::name(Event event) {
    switch (event) {
    case Event::appLaunched:
        return "app_launched";
    case Event::dockCreated:
        return "dock_created";
    case Event::dockDeleted:
        return "dock_deleted";
    case Event::itemAdded:
        return "item_added";
    case Event::presetSwitched:
        return "preset_switched";
    case Event::presetCreated:
        return "preset_created";
    case Event::altTabOpened:
        return "alt_tab_opened";
    case Event::rurudeDezeCaptured:
        return "window_snap_captured";
    case Event::rurudeDezeRestored:
        return "window_snap_restored";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a new event lacks a name.
    return {};
}

Analytics& Analytics::shared() {
    return SharedInstance<Analytics>::get();
}

void Analytics::trackSoon(Event event) {
    // The shared instance is looked up inside the posted task, so the caller does not pay for
    // creating it either.
    Platform::current().scheduler().post([event] { shared().track(event); });
}

std::unique_ptr<Analytics> Analytics::makeShared() {
    Platform& platform = Platform::current();
    return std::make_unique<Analytics>(platform.scheduler(), platform.userDefaults().standard(),
                                       platform.http(), platform.bundle());
}

Analytics::Analytics(Scheduler& scheduler, UserDefaults& defaults, HttpClient& http, const BundleInfo& bundle)
    : scheduler_(scheduler)
    , defaults_(defaults)
    , http_(http)
    , endpoint_(bundle.infoString(InfoKey::analyticsEndpoint).value_or(defaultEndpoint))
    , appUrl_(bundle.infoString(InfoKey::analyticsAppUrl).value_or(defaultAppUrl))
    , domain_(bundle.infoString(InfoKey::analyticsDomain).value_or(defaultDomain)) {}

void Analytics::track(Event event) {
    if (!defaults_.boolForKey(enabledKey)) {
        return;
    }
    counters_[event] += 1;
    Logger::analytics().debug("Tracked: %s", name(event));
    // Posting instead of checking here lets events tracked in the same turn join one batch. The
    // guard covers the case that this object is gone by then.
    scheduler_.post(lifetime_.guard([](Analytics& self) { self.flushIfNeeded(); }));
}

void Analytics::flushIfNeeded() {
    // lastFlush_ starts in the distant past, so the first event tracked after launch passes this
    // test. Later the gap must exceed 3600 seconds; exactly 3600 is not enough.
    if (scheduler_.now().timeIntervalSince(lastFlush_) > flushInterval && !counters_.empty()) {
        flush();
    }
}

void Analytics::flush() {
    // Tested again because flush() is public and the default may have been switched off since the
    // events were counted.
    if (!defaults_.boolForKey(enabledKey) || counters_.empty()) {
        return;
    }
    // Emptying the map before sending lets events tracked during the request start a new count, so
    // none is sent twice.
    const auto batch = std::exchange(counters_, {});
    // Set before the outcome is known, so a failed flush also waits out the full interval before
    // an event triggers the next one.
    lastFlush_ = scheduler_.now();

    const auto url = Url::parse(endpoint_);
    std::string body;
    try {
        // A bad endpoint takes the same path as an encoding failure: it is logged and the batch
        // goes back. Past this block `url` is known to hold a value.
        if (!url) {
            throw EncodingError("The analytics endpoint \"" + endpoint_ + "\" is not a URL.");
        }
        Json props = Json::object();
        for (const auto& [event, count] : batch) {
            props[std::string(name(event))] = count;
        }
        body = writeJsonCompact(
            Json{{"name", "batch"}, {"url", appUrl_}, {"domain", domain_}, {"props", props}});
    } catch (const std::exception& e) {
        Logger::analytics().error("Analytics flush failed: %s.", e.what());
        putBack(batch);
        return;
    }

    HttpRequest request{"POST", *url, 60, {{"Content-Type", "application/json"}}, std::move(body)};
    // The callback keeps its own copy of the batch, since counters_ no longer has these counts.
    http_.send(request, lifetime_.guard([batch](Analytics& self, const HttpResult& result) {
        if (!result.response) {
            Logger::analytics().error("Analytics flush failed: %s.", result.errorDescription);
            self.putBack(batch);
            return;
        }
        const auto status = result.response->statusCode;
        // Any other status is logged and the batch is not put back, because the server did answer.
        // A response without a status code passes as delivered.
        if (status && *status != 202) {
            Logger::analytics().error("Analytics flush returned HTTP %ld.", static_cast<long>(*status));
            return;
        }
        Logger::analytics().info("Analytics flushed: %ld events.", static_cast<long>(batch.size()));
    }));
}

void Analytics::putBack(const std::map<Event, std::int64_t>& batch) {
    for (const auto& [event, count] : batch) {
        // Adds instead of assigning: if a batch with 2 dockCreated fails after 1 more was counted,
        // the map ends at 3.
        counters_[event] += count;
    }
}

} // namespace korvane
