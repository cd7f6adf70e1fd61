#pragma once

#include "Platform/HotKeys.hpp"
#include "X11/X11KeyGrabs.hpp"

#include <map>

namespace korvane {

// Global hot keys as passive key grabs on the X root window. A shortcut another client holds is
// refused with eventHotKeyExistsErr, one whose mask gives no X modifier with paramErr. Without an
// X server (`grabs` null) every registration is refused with unimpErr, so no shortcut pretends to
// be bound.
class DesktopHotKeys : public HotKeys {
public:
    explicit DesktopHotKeys(X11KeyGrabs* grabs) : grabs_(grabs) {}
    DesktopHotKeys(const DesktopHotKeys&) = delete;
    DesktopHotKeys& operator=(const DesktopHotKeys&) = delete;
    ~DesktopHotKeys() override;

    std::int32_t registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyId id,
                                     HotKeyRef& ref) override;
    std::int32_t unregisterEventHotKey(HotKeyRef ref) override;
    std::int32_t installEventHandler(std::function<std::int32_t(const HotKeyEvent*)> handler) override;
    // As a PC keyboard labels them: "Super+Shift+".
    std::string modifierNames(std::uint32_t modifiers) const override;

private:
    void pressed(EventHotKeyId id);

    X11KeyGrabs* grabs_;
    std::function<std::int32_t(const HotKeyEvent*)> handler_;
    std::map<HotKeyRef, X11KeyGrabs::GrabId> registrations_;
    HotKeyRef nextRef_ = 1;
};

} // namespace korvane
