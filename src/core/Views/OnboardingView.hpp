#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Color.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Platform/LoginItems.hpp"
#include "Platform/SymbolName.hpp"
#include "Platform/UserDefaults.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "Views/AccessibilityStep.hpp"
#include "Views/ButtonStyle.hpp"
#include "Views/CreateDockStep.hpp"
#include "Views/LoginItemStep.hpp"
#include "Views/ScreenRecordingStep.hpp"
#include "Views/SystemColor.hpp"
#include "Views/TextStyle.hpp"
#include "Views/WelcomeStep.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The first-run wizard: five pages shown one at a time (welcome, login item, Accessibility,
// screen recording, first dock). Finishing the last page stores "onboardingCompleted"; closing
// the window any other way leaves it unset, so the wizard comes back at the next launch.
class OnboardingView {
public:
    enum class Step { welcome = 0, loginItem = 1, accessibility = 2, screenRecording = 3, createDock = 4 };
    static constexpr std::array<Step, 5> allSteps{Step::welcome, Step::loginItem, Step::accessibility,
                                                  Step::screenRecording, Step::createDock};
    // The step with this raw value; nullopt outside 0 to 4.
    static std::optional<Step> step(int rawValue);

    static constexpr const char* completedKey = "onboardingCompleted";
    static constexpr const char* windowTitle = "Welcome to Korvane";
    // Sizes in points.
    static constexpr double windowWidth = 520;
    static constexpr double windowHeight = 520;
    static constexpr double pageHeight = 380;
    static constexpr double indicatorDotSize = 8;
    static constexpr double indicatorSpacing = 8;
    static constexpr double indicatorTopPadding = 24;
    // An unfilled circle: the secondary colour at this opacity, where it shows.
    static constexpr double indicatorUnfilledOpacity = 0.3;
    // The least lightness contrast (Color::lightnessContrast) at which a shape can be seen at all:
    // below it the eye loses it against the background.
    static constexpr double indicatorMinimumContrast = Color::minimumShapeContrast;
    static constexpr double buttonRowSideInset = 32;
    static constexpr double buttonRowBottomInset = 24;
    static constexpr double pageSideInset = 40;
    static constexpr double pageSpacing = 20;
    // A step change fades the new page in over the desktop's usual animation time.
    static constexpr double pageTransitionDuration = 0.35;
    static constexpr const char* backTitle = "Back";
    // "Back" in the secondary colour; the primary button at the regular control size.
    static constexpr ButtonStyle backStyle = ButtonStyle::borderless;
    static constexpr ButtonStyle nextStyle = ButtonStyle::borderedProminent;
    // A page's own button.
    static constexpr ControlSize actionControlSize = ControlSize::large;
    static constexpr const char* grantedSymbol = namedSymbol("checkmark.circle.fill");
    static constexpr SystemColor::Name grantedColor = SystemColor::Name::green;

    // The fixed part of a page: symbol, title and body.
    struct Page {
        std::string symbol;
        double symbolPointSize;
        // The welcome symbol is a gradient from the first colour to the second; none for a symbol
        // of one colour.
        SystemColor::Name symbolColor;
        std::optional<SystemColor::Name> symbolGradientEnd;
        double spaceAboveSymbol;
        std::string title;
        // Drawn bold.
        TextStyle titleStyle;
        std::string body;
        double bodyMaxWidth;
    };
    // What a page offers below its body: a button, or the label that replaces it once done.
    struct Action {
        enum class Kind { none, button, label };
        Kind kind = Kind::none;
        std::string text;
        ButtonStyle style = ButtonStyle::bordered;
    };
    struct Footnote {
        std::string text;
        bool centred;
        std::optional<double> maxWidth;
    };
    static Page page(Step step);
    static constexpr double featurePillSpacing = 32;
    // Above the row of pills, beyond the page's spacing.
    static constexpr double featurePillRowTopPadding = 8;
    static constexpr double featurePillInnerSpacing = 4;
    // A pill's symbol in the accent colour; its label in the secondary colour.
    static constexpr TextStyle featurePillIconStyle = TextStyle::title2;
    static constexpr TextStyle featurePillLabelStyle = TextStyle::caption;
    // The welcome page's notes and the permission pages' footnotes.
    static constexpr TextStyle noteStyle = TextStyle::caption;
    // The widest the welcome page's two notes run.
    static constexpr double welcomeNoteWidth = 380;
    static std::optional<Footnote> footnote(Step step);
    // The colour of an unfilled indicator circle over the window's `background`: `secondary` at
    // the unfilled opacity, made just opaque enough to be seen where that is too faint (secondary
    // text at 0.3 nearly vanishes on a dark window).
    static Color indicatorUnfilledColor(const Color& secondary, const Color& background);

    OnboardingView(DockRegistry& registry, AccessibilityPermissionMonitor& accessibilityMonitor,
                   ScreenCapturePermissionMonitor& screenCaptureMonitor, LoginItems& loginItems,
                   UserDefaults& defaults, NotificationCenter& notifications,
                   std::function<void()> onComplete);
    OnboardingView(const OnboardingView&) = delete;
    OnboardingView& operator=(const OnboardingView&) = delete;

    Step currentStep() const { return currentStep_; }
    bool loginItemAdded() const { return loginItemAdded_; }

    // "Done" on the last page, "Continue" elsewhere.
    std::string nextTitle() const;
    bool showsBack() const { return currentStep_ != Step::welcome; }
    // Circle `index` is filled up to and including the current step.
    bool isIndicatorFilled(std::size_t index) const {
        return static_cast<int>(index) <= static_cast<int>(currentStep_);
    }
    Action action(Step step) const;

    // The primary button and Command-Return.
    void next();
    void prev();
    // The action button of the current page.
    void performAction();

    // Runs `redraw` after every change the pages follow (a permission granted or revoked, the
    // application becoming active) for as long as the view lives. Step changes are the caller's.
    void onChange(std::function<void()> redraw);

private:
    AccessibilityPermissionMonitor& accessibilityMonitor_;
    ScreenCapturePermissionMonitor& screenCaptureMonitor_;
    UserDefaults& defaults_;
    NotificationCenter& notifications_;
    std::function<void()> onComplete_;
    Step currentStep_ = Step::welcome;
    bool loginItemAdded_ = false;
    // The pages with state and actions of their own (the welcome page has neither).
    LoginItemStep loginItemStep_;
    AccessibilityStep accessibilityStep_;
    ScreenRecordingStep screenRecordingStep_;
    CreateDockStep createDockStep_;
    std::vector<Cancellable> subscriptions_;
};

} // namespace korvane
