#pragma once

#include "Platform/HotKeys.hpp"

namespace korvane {

// This host has no global hot-key service yet: every registration is refused with unimpErr, so
// the engine logs the refusal and no shortcut pretends to be bound.
class DesktopHotKeys : public HotKeys {
public:
    std::int32_t registerEventHotKey(std::uint32_t, std::uint32_t, EventHotKeyId, HotKeyRef&) override {
        return HotKeyStatus::unimpErr;
    }
    std::int32_t unregisterEventHotKey(HotKeyRef) override { return HotKeyStatus::unimpErr; }
    std::int32_t installEventHandler(std::function<std::int32_t(const HotKeyEvent*)>) override {
        return HotKeyStatus::unimpErr;
    }
};

} // namespace korvane
