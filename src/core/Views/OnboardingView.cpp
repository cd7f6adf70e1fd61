/*
 * Runs the first-run wizard as a small state machine over currentStep_. Fixed texts and symbols
 * come from static functions of the step, while action() works out from live state whether a page
 * offers a button or a finished label, and performAction() obeys the same answer. next() and
 * prev() move one step at a time, and next() on the last page ends the wizard. The login-item flag
 * is written by its step object and read here through shared storage.
 */
#include "Views/OnboardingView.hpp"

#include "Platform/SymbolName.hpp"

#include <algorithm>

namespace korvane {

std::optional<OnboardingView::Step> OnboardingView::step(int rawValue) {
    // Checked before the cast, which relies on the steps being numbered from 0 without gaps: 4
    // gives createDock, while -1 and 5 give nullopt.
    if (rawValue < 0 || rawValue >= static_cast<int>(allSteps.size())) {
        return std::nullopt;
    }
    return static_cast<Step>(rawValue);
}

OnboardingView::Page OnboardingView::page(Step step) {
    switch (step) {
    case Step::welcome:
        return {namedSymbol("dock.rectangle"),
                72,
                SystemColor::Name::blue,
                SystemColor::Name::purple,
                32,
                "Welcome to Korvane",
                TextStyle::largeTitle,
                "Create extra docks on every screen edge — a companion to your Mac Dock, not a replacement.",
                380};
    case Step::loginItem:
        return {namedSymbol("arrow.up.right.and.arrow.down.left.rectangle"),
                56,
                SystemColor::Name::blue,
                std::nullopt,
                40,
                "Launch at Login",
                TextStyle::title,
                "Add Korvane to Login Items so your docks are always ready when you start your Mac.",
                360};
    case Step::accessibility:
        return {namedSymbol("accessibility"),
                56,
                SystemColor::Name::orange,
                std::nullopt,
                40,
                "Window Snap (Optional)",
                TextStyle::title,
                "RurudeDeze can restore all your windows to their exact saved positions. This only requires "
                "Accessibility — skip it if you don't need RurudeDeze.",
                360};
    case Step::screenRecording:
        return {
            namedSymbol("record.circle"),
            56,
            SystemColor::Name::orange,
            std::nullopt,
            40,
            "Live Previews (Optional)",
            TextStyle::title,
            "Hovering an app icon can show live window thumbnails. That needs Screen Recording. Skip it if "
            "you only want icons — docks themselves never require this.",
            360};
    case Step::createDock:
        return {
            namedSymbol("plus.rectangle.on.rectangle"),
            56,
            SystemColor::Name::green,
            std::nullopt,
            40,
            "Create Your First Dock",
            TextStyle::title,
            "Tap below to create a dock. Then drag any app from Finder onto it. You can create as many docks "
            "as you want from the menu bar.",
            360};
    }
    return {};
}

std::optional<OnboardingView::Footnote> OnboardingView::footnote(Step step) {
    switch (step) {
    case Step::accessibility:
        return Footnote{
            "You can grant this later in Settings → Privacy. If already enabled, quit and reopen Korvane.",
            false, std::nullopt};
    case Step::screenRecording:
        return Footnote{
            "macOS often requires a relaunch after this is enabled. You can also grant it later from "
            "Settings → General.",
            true, 360};
    default:
        return std::nullopt;
    }
}

Color OnboardingView::indicatorUnfilledColor(const Color& secondary, const Color& background) {
    // Scales the alpha that secondary already has rather than replacing it: 0.5 becomes 0.15. The
    // contrast step then starts from that fainter colour.
    return secondary.withAlphaComponent(secondary.alpha * indicatorUnfilledOpacity)
        .raisedToContrast(background, indicatorMinimumContrast, secondary.alpha);
}

// loginItemStep_ holds a reference to loginItemAdded_, a member of this same object, so action()
// sees what the step writes. This is one reason the view must stay uncopyable: a copy's step would
// still write to the first view's flag.
OnboardingView::OnboardingView(DockRegistry& registry, AccessibilityPermissionMonitor& accessibilityMonitor,
                               ScreenCapturePermissionMonitor& screenCaptureMonitor, LoginItems& loginItems,
                               UserDefaults& defaults, NotificationCenter& notifications,
                               std::function<void()> onComplete)
    : accessibilityMonitor_(accessibilityMonitor)
    , screenCaptureMonitor_(screenCaptureMonitor)
    , defaults_(defaults)
    , notifications_(notifications)
    , onComplete_(std::move(onComplete))
    , loginItemStep_(loginItemAdded_, loginItems)
    , accessibilityStep_{accessibilityMonitor}
    , screenRecordingStep_{screenCaptureMonitor}
    , createDockStep_(registry) {}

std::string OnboardingView::nextTitle() const {
    return currentStep_ == Step::createDock ? "Done" : "Continue";
}

OnboardingView::Action OnboardingView::action(Step step) const {
    // A button means still to do and a label means done. performAction() relies on this, so a new
    // step with something to press needs a button here as well as a case there.
    switch (step) {
    case Step::welcome:
        return {};
    case Step::loginItem:
        return loginItemAdded_ ? Action{Action::Kind::label, "Added to Login Items"}
                               : Action{Action::Kind::button, "Add to Login Items"};
    case Step::accessibility:
        return *accessibilityStep_.accessibilityMonitor.isGranted
                   ? Action{Action::Kind::label, "Accessibility granted"}
                   : Action{Action::Kind::button, "Grant Accessibility Access"};
    case Step::screenRecording:
        return *screenRecordingStep_.screenCaptureMonitor.isGranted
                   ? Action{Action::Kind::label, "Screen Recording granted"}
                   : Action{Action::Kind::button, "Grant Screen Recording"};
    case Step::createDock:
        return createDockStep_.dockCreated
                   ? Action{Action::Kind::label, "Dock created! Check your screen."}
                   : Action{Action::Kind::button, "Create a Dock", ButtonStyle::borderedProminent};
    }
    return {};
}

void OnboardingView::next() {
    if (currentStep_ == Step::createDock) {
        // Stored before the callback, so whatever onComplete_ does already finds the wizard
        // recorded as finished. The return below keeps the step from moving past the last value.
        defaults_.set(completedKey, true);
        onComplete_();
        return;
    }
    // Adding one is valid because the values are consecutive and the last step has returned above:
    // loginItem, 1, becomes accessibility, 2.
    currentStep_ = static_cast<Step>(static_cast<int>(currentStep_) + 1);
    if (currentStep_ == Step::loginItem) {
        loginItemStep_.refreshStatus();
    }
}

void OnboardingView::prev() {
    if (currentStep_ == Step::welcome) {
        return;
    }
    currentStep_ = static_cast<Step>(static_cast<int>(currentStep_) - 1);
    // Coming back from the accessibility page rereads the status too, as it may have changed in
    // the meantime.
    if (currentStep_ == Step::loginItem) {
        loginItemStep_.refreshStatus();
    }
}

void OnboardingView::performAction() {
    // Asks what the page shows now, so a call on a finished page does nothing: once dockCreated is
    // true, no further dock is made from here.
    if (action(currentStep_).kind != Action::Kind::button) {
        return;
    }
    switch (currentStep_) {
    case Step::loginItem:
        loginItemStep_.addLoginItem();
        break;
    case Step::accessibility:
        accessibilityStep_.accessibilityMonitor.requestAccess();
        break;
    case Step::screenRecording:
        screenRecordingStep_.screenCaptureMonitor.requestAccess();
        break;
    case Step::createDock:
        createDockStep_.createFirstDock();
        break;
    case Step::welcome:
        break;
    }
}

void OnboardingView::onChange(std::function<void()> redraw) {
    // True while the sinks below are set up, so a permission value handed over on subscribing
    // causes no redraw.
    auto subscribing = std::make_shared<bool>(true);
    auto shared = std::make_shared<std::function<void()>>(std::move(redraw));
    auto handler = [shared, subscribing](const bool&) {
        if (!*subscribing) {
            (*shared)();
        }
    };
    subscriptions_.push_back(accessibilityMonitor_.isGranted.sink(handler));
    subscriptions_.push_back(screenCaptureMonitor_.isGranted.sink(handler));
    // This observer captures the view itself, so it must not outlive it. subscriptions_ is the
    // last member and is therefore destroyed first, before the step used here.
    subscriptions_.push_back(
        notifications_.addObserver(applicationDidBecomeActiveNotification, [this, shared] {
            // Refreshed before the redraw, so the page is drawn from the new flag.
            loginItemStep_.refreshStatus();
            (*shared)();
        }));
    *subscribing = false;
}

} // namespace korvane
