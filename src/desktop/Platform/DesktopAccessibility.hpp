#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Platform/Accessibility.hpp"
#include "Platform/AtSpiTabs.hpp"
#include "X11/X11Applications.hpp"

#include <map>
#include <memory>

namespace korvane {

// Accessibility of other applications' windows. On X11 there is no permission model, so the
// process is trusted: an application element lists its windows, and a window element answers its
// title, frame (top-left space), minimized, main, focused and full-screen state, and moves,
// resizes, minimizes, raises and closes (its own "AXClose" and "AXMinimize" actions, or its close
// button's press) through the window manager, each reported as failed when
// the window manager does not carry it out. A window's page tabs come from the accessibility bus
// where one runs, and only through the asynchronous calls, so that a slow or hung browser never
// holds the main loop: "AXTabs" lists them, and each tab element stands for the tab's own
// accessible object in the window it was listed in, so its "AXTitle" is one read of that object,
// "AXPress" selects it and "AXClose" closes it (through its close button). An action on a tab that
// is gone or no longer a tab of that window is not made and answers invalidUIElement; one the
// browser did not carry out answers failure, and one it was asked for and then did not answer in
// time cannotComplete (it may have been carried out). Reads of a window's tabs stop when the
// window closes. Without an X server nothing is trusted and every call answers apiDisabled.
// Observers are not offered.
class DesktopAccessibility : public Accessibility {
public:
    // `applications` may be null (no X server).
    DesktopAccessibility(Scheduler& loop, X11Applications* applications);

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
    void copyAttributeValueAsync(AXUIElement element, const std::string& attribute,
                                 AttributeCompletion completion, AXReadInterest interest) override;
    void performActionAsync(AXUIElement element, const std::string& action,
                            std::function<void(AXError)> completion) override;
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

private:
    static constexpr std::uint64_t windowKind = 1ULL << 32;
    static constexpr std::uint64_t closeButtonKind = 2ULL << 32;
    // Tabs are numbered in bits 0 to 55, in the order they were first listed.
    static constexpr std::uint64_t tabKind = 3ULL << 56;

    // A tab's accessible object, and the window it was listed in.
    struct Tab {
        std::uint32_t window;
        AtSpiTabs::Object object;
    };

    // The elements of a window's tabs as just listed: a tab keeps its element while it is listed,
    // and the elements of the window's tabs no longer listed are forgotten.
    AXValueArray tabElements(std::uint32_t window, const std::vector<AtSpiTabs::Object>& listed);
    const Tab* tabOf(AXUIElement element) const;
    // Who still wants a read about `window`'s tabs: withdrawn when the window closes.
    AtSpiTabs::Interest readInterest(AXReadInterest asker, std::uint32_t window);
    // Withdraws the reads of the windows that closed, and forgets their tabs.
    void forgetClosedWindows();

    AXError applicationAttribute(std::int32_t pid, const std::string& attribute, AXValue& value) const;
    AXError windowAttribute(const WindowFacts& window, const std::string& attribute, AXValue& value) const;
    // The windows of process `pid`, front to back.
    std::vector<const WindowFacts*> windowsOf(std::int32_t pid) const;
    const WindowFacts* windowOf(AXUIElement element, std::uint64_t kind) const;
    static AtSpiTabs::Window tabWindow(const WindowFacts& window) {
        return {window.pid, window.title, window.client};
    }

    Scheduler& loop_;
    X11Applications* applications_;
    std::map<std::uint64_t, Tab> tabObjects_;
    std::uint64_t nextTab_ = 1;
    // Per window whose tabs were asked for: withdrawn when it closes.
    std::map<std::uint32_t, AXReadInterest> windowReads_;
    std::unique_ptr<AtSpiTabs> tabs_;
    Cancellable windowsChanged_;
    LifetimeToken<DesktopAccessibility> lifetime_{this};
};

} // namespace korvane
