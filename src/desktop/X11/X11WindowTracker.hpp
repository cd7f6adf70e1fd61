#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "Foundation/SubscriberList.hpp"
#include "X11/WindowFacts.hpp"
#include "X11/X11Connection.hpp"
#include "X11/X11WindowReader.hpp"

#include <map>
#include <set>
#include <vector>

namespace korvane {

// The window manager's managed windows and desktops, kept current from X events: the client list
// in stacking order with each window's facts, the active window, the desktops and whether the
// desktop is being shown. Only the window an event names is read again; the whole set is read
// again when the window manager is replaced. The root's properties are read on the loop's next
// turn, once for every change among the events that came together: the window manager rewrites the
// stacking list several times for one window opening. So is a window's icon, once for all its
// rewrites in a turn: an icon may be a megabyte, and a client animating it rewrites it hundreds of
// times a second.
class X11WindowTracker {
public:
    enum class Change {
        windows,        // windows came or went, or the stacking order changed
        window,         // one window's facts changed
        activeWindow,   // `_NET_ACTIVE_WINDOW` changed
        desktops,       // the number of desktops or the current one changed
        showingDesktop, // `_NET_SHOWING_DESKTOP` changed
    };
    struct Event {
        Change change;
    };
    using Observers = SubscriberList<const Event&>;

    X11WindowTracker(X11Connection& x, Scheduler& loop);
    X11WindowTracker(const X11WindowTracker&) = delete;
    X11WindowTracker& operator=(const X11WindowTracker&) = delete;

    X11Connection& connection() const { return x_; }
    // Managed windows, front to back.
    std::vector<const WindowFacts*> frontToBack() const;
    // nullptr for a window that is not managed (or gone).
    const WindowFacts* window(std::uint32_t id) const;
    std::uint32_t activeWindow() const { return activeWindow_; }
    std::uint32_t currentDesktop() const { return currentDesktop_; }
    std::uint32_t numberOfDesktops() const { return numberOfDesktops_; }
    bool isShowingDesktop() const { return showingDesktop_; }
    // Whether a window shown on the current desktop and stacked above `id` overlaps its frame;
    // true for a window not managed yet, whose place is unknown.
    bool isCovered(std::uint32_t id) const;
    // Whether a full-screen window shown on the current desktop overlaps `area` (server pixels).
    bool hasFullScreenWindowOver(const Rect& area) const;
    // Moves with every change the observers hear of: equal counts mean equal facts.
    std::uint64_t changeCount() const { return changeCount_; }

    // Handlers run once the tracker has taken the change in: on the event's own turn of the loop
    // for a window's change, on the next turn for the root's and for a window's icon.
    [[nodiscard]] Cancellable observe(Observers::Handler handler) {
        return observers_.add(std::move(handler));
    }

    // Reads everything again (the window manager was replaced).
    void rescan();

private:
    // Whether `facts` is a window shown on the current desktop that overlaps `area`.
    bool showsOver(const WindowFacts& facts, const Rect& area) const;
    // Reads every root property and the windows the stacking list names.
    void readRoot();
    // The number of desktops `_NET_NUMBER_OF_DESKTOPS` holds, within the bound.
    std::uint32_t desktopCount(const std::vector<std::uint32_t>& values);
    void updateClientList(std::vector<std::uint32_t> stacking);
    void reread(std::uint32_t window, X11WindowReader::Icon icon);
    void handleProperty(const xcb_property_notify_event_t& event);
    // Reads the root properties whose change came since the last read, with one round trip.
    void readChangedRoot();
    // Reads again only what a change of `property` alters.
    void rereadProperty(std::uint32_t window, xcb_atom_t property);
    // Reads the window's icon on the next turn, with every other icon changed by then.
    void rereadIconLater(std::uint32_t window);
    void handleConfigure(const xcb_configure_notify_event_t& event);
    // Reads only the window's client area and frame again.
    void rereadFrame(std::uint32_t window);
    void handleDestroy(const xcb_destroy_notify_event_t& event);
    void notify(Change change) {
        ++changeCount_;
        observers_.notify(Event{change});
    }

    X11Connection& x_;
    Scheduler& loop_;
    X11WindowReader reader_;
    // The root properties followed.
    const std::set<xcb_atom_t> rootFacts_;
    // Bottom to top, as `_NET_CLIENT_LIST_STACKING` lists them.
    std::vector<std::uint32_t> stacking_;
    std::map<std::uint32_t, WindowFacts> windows_;
    std::uint32_t activeWindow_ = 0;
    std::uint32_t currentDesktop_ = 0;
    std::uint32_t numberOfDesktops_ = 1;
    bool showingDesktop_ = false;
    std::uint64_t changeCount_ = 0;
    std::uint32_t windowManagerCheck_ = 0;
    // Root properties changed since the last read; the read is posted once for all of them.
    std::set<xcb_atom_t> changedRoot_;
    // Windows whose icon changed since the last read; the read is posted once for all of them.
    std::set<std::uint32_t> changedIcons_;
    Observers observers_;
    std::vector<Cancellable> subscriptions_;
    LifetimeToken<X11WindowTracker> lifetime_{this};
};

} // namespace korvane
