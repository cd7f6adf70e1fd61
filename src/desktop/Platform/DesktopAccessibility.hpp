#pragma once

#include "Platform/Accessibility.hpp"
#include "Platform/AtSpiTabs.hpp"
#include "X11/X11Applications.hpp"

#include <memory>

namespace korvane {

// Accessibility of other applications' windows. On X11 there is no permission model, so the
// process is trusted: an application element lists its windows, and a window element answers its
// title, frame (top-left space), minimized, main, focused and full-screen state, and moves,
// resizes, minimizes, raises and closes (its own "AXClose" and "AXMinimize" actions, or its close
// button's press) through the window manager, each reported as failed when
// the window manager does not carry it out. A window's page tabs come from the accessibility bus
// where one runs: "AXTabs" lists them, each answers its "AXTitle" and is selected by "AXPress" and
// closed by "AXClose" (through its own close button). Without an X server nothing is trusted and
// every call answers apiDisabled. Observers are not offered.
class DesktopAccessibility : public Accessibility {
public:
    // `applications` may be null (no X server).
    explicit DesktopAccessibility(X11Applications* applications = nullptr)
        : applications_(applications), tabs_(std::make_unique<AtSpiTabs>()) {}

    bool isProcessTrusted() const override { return applications_ != nullptr; }
    bool isProcessTrustedWithPrompt() override { return isProcessTrusted(); }
    AXUIElement createApplication(std::int32_t processIdentifier) override {
        return {static_cast<std::uint64_t>(static_cast<std::uint32_t>(processIdentifier))};
    }
    AXError copyAttributeValue(AXUIElement element, const std::string& attribute,
                               AXValue& value) const override;
    AXError setAttributeValue(AXUIElement element, const std::string& attribute,
                              const AXValue& value) override;
    AXError performAction(AXUIElement element, const std::string& action) override;
    AXError createObserver(std::int32_t, AXObserverCallback, AXObserverRef&) override {
        return applications_ != nullptr ? AXErrorCode::notImplemented : AXErrorCode::apiDisabled;
    }
    AXError addNotification(AXObserverRef, AXUIElement, const std::string&) override {
        return AXErrorCode::invalidUIElementObserver;
    }
    AXError removeNotification(AXObserverRef, AXUIElement, const std::string&) override {
        return AXErrorCode::invalidUIElementObserver;
    }
    void releaseObserver(AXObserverRef) override {}

    // The element of a window and of its close button.
    static AXUIElement windowElement(std::uint32_t window) { return {windowKind | window}; }
    static AXUIElement closeButtonElement(std::uint32_t window) { return {closeButtonKind | window}; }
    // The element of the page tab at `index` of a window.
    static AXUIElement tabElement(std::uint32_t window, std::uint32_t index) {
        return {tabKind | (static_cast<std::uint64_t>(index) << 32) | window};
    }

private:
    static constexpr std::uint64_t windowKind = 1ULL << 32;
    static constexpr std::uint64_t closeButtonKind = 2ULL << 32;
    // Tabs keep their index in bits 32 to 55.
    static constexpr std::uint64_t tabKind = 3ULL << 56;

    AXError applicationAttribute(std::int32_t pid, const std::string& attribute, AXValue& value) const;
    AXError windowAttribute(const WindowFacts& window, const std::string& attribute, AXValue& value) const;
    // The windows of process `pid`, front to back.
    std::vector<const WindowFacts*> windowsOf(std::int32_t pid) const;
    const WindowFacts* windowOf(AXUIElement element, std::uint64_t kind) const;
    // The window and index of a tab element; nullptr for any other element.
    const WindowFacts* tabOf(AXUIElement element, std::uint32_t& index) const;
    AXError tabAttribute(const WindowFacts& window, std::uint32_t index, const std::string& attribute,
                         AXValue& value) const;
    AXError tabAction(const WindowFacts& window, std::uint32_t index, const std::string& action);
    static AtSpiTabs::Window tabWindow(const WindowFacts& window) {
        return {window.pid, window.title, window.client};
    }

    X11Applications* applications_;
    std::unique_ptr<AtSpiTabs> tabs_;
};

} // namespace korvane
