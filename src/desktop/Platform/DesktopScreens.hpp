#pragma once

#include "Foundation/NotificationCenter.hpp"
#include "Platform/Screens.hpp"
#include "X11/X11WindowTracker.hpp"
#include "X11/X11WorkArea.hpp"

#include <QObject>
#include <memory>

class QScreen;

namespace korvane {

// The screens Qt knows, in the bottom-left global space, each named after its monitor where the
// monitor tells its product name. On X11 (`x11` not null) the visible frame is what the window
// manager's work area and the panels' struts leave of the display. Attaching, detaching,
// resizing or moving a screen, and a change of the work area, post the screen-parameters
// notification on the default centre. The main screen is the one holding the window manager's
// active window (`windows` not null); without a window tracker it is the primary screen.
class DesktopScreens : public Screens {
public:
    DesktopScreens(NotificationCenter& notifications, X11Connection* x11,
                   const X11WindowTracker* windows = nullptr);
    DesktopScreens(const DesktopScreens&) = delete;
    DesktopScreens& operator=(const DesktopScreens&) = delete;
    ~DesktopScreens() override;

    std::vector<Screen> screens() const override;
    // None while no window is active.
    std::optional<Screen> mainScreen() const override;
    // The active window's frame in the bottom-left space; none while no window is active.
    std::optional<Rect> keyWindowFrame() const;
    std::uint32_t mainDisplayId() const override;
    // Linux desktops keep no system menu bar: a work area reaching the top is the usual case.
    bool hasMenuBar() const override { return false; }
    std::optional<std::uint64_t> changeCount() const override {
        return following_ ? std::optional(changeCount_) : std::nullopt;
    }

    // Qt gives screens no number; one made from the connector's name stays the same when the
    // same display is plugged in again.
    static std::uint32_t displayNumber(const QScreen& screen);

private:
    void watch(QScreen* screen);
    void followWorkArea(X11Connection& x11);
    Screen describe(const QScreen& screen, double primaryHeight) const;
    std::vector<Screen> describeAll() const;
    // Forgets the screens described and tells the observers that they changed.
    void changed();

    NotificationCenter& notifications_;
    const X11WindowTracker* windows_;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<X11WorkArea> workArea_;
    Cancellable workAreaSubscription_;
    // Described once per change: the panels ask for their screen at every visibility check.
    mutable std::optional<std::vector<Screen>> described_;
    // Whether Qt's screen signals reach this object: only then is a description kept.
    bool following_ = false;
    std::uint64_t changeCount_ = 0;
};

} // namespace korvane
