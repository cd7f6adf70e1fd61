#pragma once

#include "Platform/HotKeys.hpp"

#include <map>
#include <vector>

namespace korvane {

// The global hot-key service in memory: a test presses shortcuts and scripts refusals.
class SimHotKeys : public HotKeys {
public:
    std::int32_t registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyId id,
                                     HotKeyRef& ref) override;
    std::int32_t unregisterEventHotKey(HotKeyRef ref) override;
    std::int32_t installEventHandler(std::function<std::int32_t(const HotKeyEvent*)> handler) override;
    // The platform's own glyphs, joined with no separator: "⌘⇧".
    std::string modifierNames(std::uint32_t modifiers) const override;

    // Presses a shortcut: the handler's answer, or eventNotHandledErr when none is installed or
    // the shortcut is not registered.
    std::int32_t press(std::uint32_t keyCode, std::uint32_t modifiers);
    // Hands the handler an event with the given identifier, or none at all.
    std::int32_t deliver(const HotKeyEvent* event);

    struct Registration {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        EventHotKeyId id;
    };
    const std::map<HotKeyRef, Registration>& registrations() const { return registrations_; }
    int installCount() const { return installCount_; }

    // Status answered to the next registrations (noErr when unset).
    std::int32_t registerStatus = HotKeyStatus::noErr;
    std::int32_t installStatus = HotKeyStatus::noErr;

private:
    std::map<HotKeyRef, Registration> registrations_;
    std::function<std::int32_t(const HotKeyEvent*)> handler_;
    HotKeyRef nextRef_ = 1;
    int installCount_ = 0;
};

} // namespace korvane
