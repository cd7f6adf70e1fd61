#pragma once

#include "Foundation/Date.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/HttpClient.hpp"
#include "Platform/UserDefaults.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace korvane {

// Counts usage events in memory and sends the counts as one batch, at most about once an hour,
// and only while the user default "analyticsEnabled" is true. Nothing is written to disk.
class Analytics {
public:
    enum class Event {
        appLaunched,
        dockCreated,
        dockDeleted,
        itemAdded,
        presetSwitched,
        presetCreated,
        altTabOpened,
        rurudeDezeCaptured,
        rurudeDezeRestored,
    };
    // The event's name on the wire ("dock_created").
    static std::string_view name(Event event);

    // A new event flushes only when the last batch was taken longer ago than this.
    static constexpr double flushInterval = 3600;
    static constexpr const char* enabledKey = "analyticsEnabled";

    static Analytics& shared();
    // Counts `event` with the shared instance on a later turn of the main loop: features count
    // their usage without waiting for it.
    static void trackSoon(Event event);
    static std::unique_ptr<Analytics> makeShared();

    Analytics(Scheduler& scheduler, UserDefaults& defaults, HttpClient& http, const BundleInfo& bundle);
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Counts one event (only while enabled) and checks, on a later turn, whether to flush.
    void track(Event event);
    // Takes the batch and sends it; the outcome is only logged.
    void flush();

    const std::map<Event, std::int64_t>& counters() const { return counters_; }
    Date lastFlush() const { return lastFlush_; }

private:
    void flushIfNeeded();
    void putBack(const std::map<Event, std::int64_t>& batch);

    Scheduler& scheduler_;
    UserDefaults& defaults_;
    HttpClient& http_;
    std::string endpoint_;
    std::string appUrl_;
    std::string domain_;
    std::map<Event, std::int64_t> counters_;
    Date lastFlush_ = Date::distantPast();
    // Completions that arrive after this object is gone do nothing.
    LifetimeToken<Analytics> lifetime_{this};
};

} // namespace korvane
