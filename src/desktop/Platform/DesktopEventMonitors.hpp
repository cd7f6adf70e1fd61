#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/EventMonitors.hpp"
#include "Platform/LocalKeyEventMonitors.hpp"
#include "X11/X11KeyGrabs.hpp"
#include "X11/X11PointerButtonWatch.hpp"
#include "X11/X11WindowTracker.hpp"

#include <QObject>
#include <QPointer>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QEvent;
class QWindow;

namespace korvane {

// Local monitors through an event filter on the Qt application: keys, modifier changes and the
// mouse buttons of korvane's own windows, before the windows get them. Global monitors through
// passive grabs of exactly the keys they name (no key logger): the press still reaches the
// application in front; a key another program has grabbed is left out, and named in the log.
// Global mouse monitors through the X server's raw button events (`buttons`), which see every
// click, korvane's own included; a press carries the number of korvane's window under the pointer
// as X had it when korvane handed the press on. Activation-loss monitors through the window manager's
// `_NET_ACTIVE_WINDOW` on the connection of `windows`: told when it names another client's window
// once it named one of korvane's since the monitor was added, with whether a press made it active:
// a button was down when the window manager changed it (in X's order of events, not when korvane
// gets round to reading the change), or the window is the one the last press went to, made active
// only once that press was over. A value read is paired with the changes X announced before the
// read, never with an earlier one: the window manager may name the active window again just
// before a press makes another one active, and the read that the first change asked for already
// shows the second. The decision is handed on a turn of `loop` later. Without an X server
// (`grabs`, `buttons` and `windows` null) global monitors are refused.
// Swallowing key monitors (a shortcut recorder) are local monitors of keys and modifier changes
// that consume them, every shortcut of korvane's windows included, and see them before the other
// local monitors (the window switcher's among them); while one is installed and one of korvane's
// windows is the active one, korvane grabs the keyboard, so that shortcuts the window manager would
// take (Alt+Tab, Super combinations) reach the recorder instead. Another window made active (as
// soon as X moves the focus), or korvane's hidden or minimized, has the keyboard back at once;
// korvane's window active again takes it again.
class DesktopEventMonitors : public EventMonitors, public LocalKeyEventMonitors {
public:
    DesktopEventMonitors(X11KeyGrabs* grabs, X11PointerButtonWatch* buttons,
                         X11WindowTracker* windows = nullptr, Scheduler* loop = nullptr);
    DesktopEventMonitors(const DesktopEventMonitors&) = delete;
    DesktopEventMonitors& operator=(const DesktopEventMonitors&) = delete;
    ~DesktopEventMonitors() override;

    EventMonitorToken addLocalMonitor(EventTypeMask mask, LocalHandler handler) override;
    std::optional<EventMonitorToken> addGlobalMonitor(const std::vector<MonitoredKey>& keys,
                                                      GlobalHandler handler) override;
    std::optional<EventMonitorToken> addGlobalMouseMonitor(EventTypeMask mask,
                                                           GlobalHandler handler) override;
    std::optional<EventMonitorToken> addActivationLossMonitor(ActivationLossHandler handler) override;
    std::optional<LocalKeyEventMonitors::Token>
    addSwallowingMonitor(std::function<void(const LocalKeyEvent&)> handler) override;
    // Removes a monitor of either kind: both draw their tokens from one counter.
    void removeMonitor(EventMonitorToken token) override;

    // The monitored form of a Qt input event sent to one of korvane's windows; nullopt for
    // events no monitor watches.
    static std::optional<MonitoredEvent> translate(const QEvent& event, const QWindow& window);

private:
    class Filter;
    struct Local {
        EventTypeMask mask;
        LocalHandler handler;
    };

    // Whether a local monitor consumed the event.
    bool filter(QObject* receiver, QEvent* event);
    // The keyboard grab follows whether any swallowing monitor is installed and which of
    // korvane's windows, if any, is the active one.
    void updateKeyboardGrab();
    // Korvane's active window while it is on screen (neither hidden nor minimized); null when
    // another client's is active.
    static QWindow* activeShownWindow();
    // Korvane's window whose X window is `id`; null for another client's (or none).
    static QWindow* ownWindow(xcb_window_t id);
    // Whether X's focus is in another of korvane's windows than `window`, which Qt still names.
    static bool focusedElsewhere(const QWindow& window, xcb_window_t focus);
    // Follows `_NET_ACTIVE_WINDOW` while activation-loss monitors are installed.
    void watchActivation(bool watch);
    // Asks X for the active window, and for a mark once every change announced before it has come.
    void readActiveWindow();
    // The mark after the read of `cookie` has come: the changes announced before the read are
    // all in, and the ones announced since wait for a read of their own.
    void activeWindowRead(xcb_get_property_cookie_t cookie);
    // X named `active` after the announced changes up to number `announced`, with a button down at
    // one of them (`held`) and `press` the last press at the latest.
    void activeWindowChanged(std::uint32_t active, std::uint64_t announced, bool held,
                             const X11PointerButtonWatch::Press& press);
    // Tells the activation-loss monitors that another window was made active by the change
    // numbered `announced` (by a press: `byPress`), where they had seen korvane's made active
    // before it.
    void activationLost(std::uint64_t announced, bool byPress);
    // X moved the keyboard focus into `focus`: when that is one of korvane's windows, it was made
    // active, whether or not the active window is read before it is another's again.
    void ownFocused(xcb_window_t focus);
    // The keyboard focus moved: once it has left korvane's windows, a change held back while it
    // was korvane's counts.
    void focusLeftAfterAChange();
    // Whether `press` went to `active` and made no window active before; counts that press
    // either way.
    bool pressWentTo(std::uint32_t active, const X11PointerButtonWatch::Press& press);
    // Watches the buttons while global mouse or activation-loss monitors are installed; whether
    // the buttons are watched.
    bool updateButtonWatch();
    // Hands a button pressed or released anywhere to the global mouse monitors that watch its kind.
    void buttonEvent(const X11PointerButtonWatch::Event& button);

    X11KeyGrabs* grabs_;
    X11PointerButtonWatch* buttons_;
    X11WindowTracker* windows_;
    std::unique_ptr<Filter> filter_;
    std::map<EventMonitorToken, Local> local_;
    std::map<EventMonitorToken, std::vector<X11KeyGrabs::GrabId>> global_;
    std::map<EventMonitorToken, std::pair<EventTypeMask, GlobalHandler>> globalMouse_;
    std::set<EventMonitorToken> swallowing_;
    struct ActivationLoss {
        ActivationLossHandler handler;
        // The changes X had announced when the monitor was added: it hears only of later ones.
        std::uint64_t addedAfter = 0;
        // X made one of korvane's windows active since then, when it had announced this many
        // changes. A window of another client made active by a change announced before that is
        // left over from earlier (a popover hidden a moment ago gave the focus back, a program
        // started a moment ago took it), not taken from korvane, even when korvane reads it late.
        std::optional<std::uint64_t> ownActivatedAt;
    };
    std::map<EventMonitorToken, ActivationLoss> activationLoss_;
    // The changes of the active window X announced.
    std::uint64_t activationChanges_ = 0;
    // A change as X announced it: the sequence number of its event (the last request of korvane's
    // the server had handled), its number among the changes, whether a button was down then, and
    // the press that came last.
    struct Announcement {
        std::uint32_t sequence = 0;
        std::uint64_t number = 0;
        bool buttonHeld = false;
        X11PointerButtonWatch::Press press;
    };
    // The changes announced and not yet paired with a read; whether a read is on its way.
    std::deque<Announcement> announced_;
    bool reading_ = false;
    // Counts the starts of the watch: a read asked for before the last start is of no use.
    std::uint64_t watchStarts_ = 0;
    // The number of the last press taken as an activation's cause or passed by.
    std::uint64_t pressesCounted_ = 0;
    // The window named at the last read that named one.
    std::uint32_t lastActive_ = XCB_WINDOW_NONE;
    // Another window named active while the keyboard focus stayed korvane's: the change's number,
    // and whether a press made it.
    struct HeldBack {
        std::uint64_t announced = 0;
        bool byPress = false;
    };
    std::optional<HeldBack> heldBack_;
    bool buttonsWatched_ = false;
    std::vector<Cancellable> activationWatch_;
    bool keyboardGrabbed_ = false;
    // The window of korvane's that X last gave the keyboard focus, XCB_NONE once X moved it
    // elsewhere; unknown before X tells.
    std::optional<xcb_window_t> xFocus_;
    // The window the grab was last asked for.
    QPointer<QWindow> grabWindow_;
    QMetaObject::Connection activation_;
    EventMonitorToken next_ = 1;
    Scheduler* loop_;
    LifetimeToken<DesktopEventMonitors> lifetime_{this};
};

} // namespace korvane
