#pragma once

#include "Foundation/Scheduler.hpp"
#include "Foundation/Uuid.hpp"
#include "Platform/HotKeys.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

namespace korvane {

// Binds global shortcuts to callbacks under identifiers the caller chooses. A press is looked up
// in the process-wide dispatch table and its callback runs on a later turn of the main loop.
class HotkeyEngine {
public:
    // "QRVN", the signature every registration carries.
    static std::uint32_t fourCC(std::string_view text);

    HotkeyEngine(HotKeys& hotKeys, Scheduler& loop);
    HotkeyEngine(const HotkeyEngine&) = delete;
    HotkeyEngine& operator=(const HotkeyEngine&) = delete;

    // The most recently created engine, until it is torn down.
    static HotkeyEngine* shared();

    // True when the shortcut is bound. Key code 0 or an empty modifier mask is refused at once.
    bool registerHotKey(const Uuid& id, std::uint32_t keyCode, std::uint32_t modifiers,
                        std::function<void()> handler);
    void unregister(const Uuid& id);
    void unregisterAll();
    void tearDown();

    bool isRegistered(const Uuid& id) const { return registrations_.contains(id); }
    // The number the event manager knows a registration by (for diagnostics and tests).
    std::optional<std::uint32_t> carbonId(const Uuid& id) const;

private:
    struct HotkeyRegistration {
        Uuid id;
        std::uint32_t carbonID;
        EventHotKeyId eventID;
        HotKeyRef ref;
        std::function<void()> handler;
    };

    void installHotKeyHandlerIfNeeded();
    // The one handler of every press: runs the callback the press's number was registered with on
    // a later turn of `loop`; a press with no number, or one no longer registered, is not ours.
    static std::int32_t korvaneHotKeyHandler(const HotKeyEvent* event, Scheduler& loop);

    HotKeys& hotKeys_;
    Scheduler& loop_;
    std::map<Uuid, HotkeyRegistration> registrations_;
    // Only grows until unregisterAll(): a number reused while another registration still holds
    // it would make one shortcut fire another's callback.
    std::uint32_t nextCarbonId_ = 1;
};

} // namespace korvane
