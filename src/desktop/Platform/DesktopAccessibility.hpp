#pragma once

#include "Platform/Accessibility.hpp"

namespace korvane {

// Linux has no counterpart of the platform's Accessibility trust: the process is never trusted,
// no prompt can grant it, and every element call answers apiDisabled, so the features built on
// it stay idle.
class DesktopAccessibility : public Accessibility {
public:
    bool isProcessTrusted() const override { return false; }
    bool isProcessTrustedWithPrompt() override { return false; }
    AXUIElement createApplication(std::int32_t processIdentifier) override {
        return {static_cast<std::uint64_t>(static_cast<std::uint32_t>(processIdentifier))};
    }
    AXError copyAttributeValue(AXUIElement, const std::string&, AXValue&) const override {
        return AXErrorCode::apiDisabled;
    }
    AXError setAttributeValue(AXUIElement, const std::string&, const AXValue&) override {
        return AXErrorCode::apiDisabled;
    }
    AXError performAction(AXUIElement, const std::string&) override { return AXErrorCode::apiDisabled; }
    AXError createObserver(std::int32_t, AXObserverCallback, AXObserverRef&) override {
        return AXErrorCode::apiDisabled;
    }
    AXError addNotification(AXObserverRef, AXUIElement, const std::string&) override {
        return AXErrorCode::invalidUIElementObserver;
    }
    AXError removeNotification(AXObserverRef, AXUIElement, const std::string&) override {
        return AXErrorCode::invalidUIElementObserver;
    }
    void releaseObserver(AXObserverRef) override {}
};

} // namespace korvane
