/*
 * Keeps a local picture of the windows the window manager lists and of a few root properties, and
 * brings it up to date from X events. Root changes and icon changes are gathered and read in a
 * posted task; other window changes are read through reader_ while their event is handled.
 * windows_ holds the facts and stacking_ the order from bottom to top, and the two have to change
 * together. Questions about order and covering are answered from this state, without asking the
 * server. Listeners are told through notify() after the state is written.
 */
#include "X11/X11WindowTracker.hpp"

#include "X11/PropertyBounds.hpp"
#include "X11/XcbReply.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace korvane {
namespace {

// The CARDINAL / WINDOW values of root properties, with one round trip: the whole stacking list
// up to its bound (a longer one is reported, and its top kept with a second round trip), the first
// value of every other.
std::map<xcb_atom_t, std::vector<std::uint32_t>> rootValues(X11Connection& x,
                                                            const std::set<xcb_atom_t>& atoms) {
    const xcb_atom_t stacking = x.ewmh()._NET_CLIENT_LIST_STACKING;
    std::vector<std::pair<xcb_atom_t, xcb_get_property_cookie_t>> cookies;
    for (const xcb_atom_t atom : atoms) {
        const std::uint32_t words = atom == stacking ? PropertyBounds::clientWindows : 1;
        cookies.emplace_back(
            atom, xcb_get_property(x.connection(), 0, x.root(), atom, XCB_GET_PROPERTY_TYPE_ANY, 0, words));
    }
    // Each atom asked for gets an entry, an empty one if the property is missing;
    // readChangedRoot() relies on that to tell what was asked for.
    std::map<xcb_atom_t, std::vector<std::uint32_t>> values;
    for (const auto& [atom, cookie] : cookies) {
        const auto reply = takeReply(xcb_get_property_reply, x.connection(), cookie);
        // The stacking list runs bottom to top: past the bound, the windows on top are the ones
        // that matter (the front application, full-screen windows). A single value is read as the
        // first of a list: more of them is no excess.
        values[atom] = atom == stacking ? PropertyBounds::boundedLastCardinals(x, x.root(), atom, reply.get(),
                                                                               PropertyBounds::clientWindows)
                                        : PropertyBounds::cardinals(reply.get());
    }
    return values;
}

std::uint32_t firstOr(const std::vector<std::uint32_t>& values, std::uint32_t fallback) {
    return values.empty() ? fallback : values.front();
}

} // namespace

X11WindowTracker::X11WindowTracker(X11Connection& x, Scheduler& loop)
    : x_(x)
    , loop_(loop)
    , reader_(x)
    , rootFacts_{x.ewmh()._NET_CLIENT_LIST_STACKING, x.ewmh()._NET_ACTIVE_WINDOW,
                 x.ewmh()._NET_CURRENT_DESKTOP,      x.ewmh()._NET_NUMBER_OF_DESKTOPS,
                 x.ewmh()._NET_SHOWING_DESKTOP,      x.ewmh()._NET_SUPPORTING_WM_CHECK} {
    // Events are asked for before the first read, so a change made while readRoot() runs still
    // arrives and is read again.
    x_.addEventMask(x_.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    x_.subscribe(XCB_PROPERTY_NOTIFY, [this](const xcb_generic_event_t& event) {
          handleProperty(reinterpret_cast<const xcb_property_notify_event_t&>(event));
      }).store(subscriptions_);
    x_.subscribe(XCB_CONFIGURE_NOTIFY, [this](const xcb_generic_event_t& event) {
          handleConfigure(reinterpret_cast<const xcb_configure_notify_event_t&>(event));
      }).store(subscriptions_);
    x_.subscribe(XCB_DESTROY_NOTIFY, [this](const xcb_generic_event_t& event) {
          handleDestroy(reinterpret_cast<const xcb_destroy_notify_event_t&>(event));
      }).store(subscriptions_);
    readRoot();
}

// The pointers lead into windows_: they end when a window is removed or rescan() runs, so a caller
// must not keep them past a change.
std::vector<const WindowFacts*> X11WindowTracker::frontToBack() const {
    std::vector<const WindowFacts*> windows;
    windows.reserve(stacking_.size());
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
        if (const auto* facts = window(*it)) {
            windows.push_back(facts);
        }
    }
    return windows;
}

const WindowFacts* X11WindowTracker::window(std::uint32_t id) const {
    const auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

// An unknown window counts as covered. Otherwise only the windows after it in the order matter:
// with 5, 7, 9 from bottom to top, isCovered(7) looks at 9 alone. Touching any part of the frame
// is enough; the window need not be wholly out of sight.
bool X11WindowTracker::isCovered(std::uint32_t id) const {
    const WindowFacts* below = window(id);
    const auto it = std::find(stacking_.begin(), stacking_.end(), id);
    if (below == nullptr || it == stacking_.end()) {
        return true;
    }
    return std::any_of(std::next(it), stacking_.end(), [&](std::uint32_t above) {
        const WindowFacts* facts = window(above);
        return facts != nullptr && showsOver(*facts, below->frame);
    });
}

bool X11WindowTracker::hasFullScreenWindowOver(const Rect& area) const {
    return std::any_of(stacking_.begin(), stacking_.end(), [&](std::uint32_t id) {
        const WindowFacts* facts = window(id);
        return facts != nullptr && facts->fullScreen && showsOver(*facts, area);
    });
}

// Shared by both coverage questions: a hidden window, or one not on the current desktop, covers
// nothing wherever its frame lies.
bool X11WindowTracker::showsOver(const WindowFacts& facts, const Rect& area) const {
    return !facts.hidden && facts.isOnDesktop(currentDesktop_) && facts.frame.intersects(area);
}

// With windows_ empty, each listed id counts as new, so updateClientList() reads all facts afresh,
// icons included.
void X11WindowTracker::rescan() {
    windows_.clear();
    stacking_.clear();
    readRoot();
}

void X11WindowTracker::readRoot() {
    const auto& e = x_.ewmh();
    auto values = rootValues(x_, rootFacts_);
    activeWindow_ = firstOr(values[e._NET_ACTIVE_WINDOW], 0);
    currentDesktop_ = firstOr(values[e._NET_CURRENT_DESKTOP], 0);
    numberOfDesktops_ = desktopCount(values[e._NET_NUMBER_OF_DESKTOPS]);
    showingDesktop_ = firstOr(values[e._NET_SHOWING_DESKTOP], 0) != 0;
    windowManagerCheck_ = firstOr(values[e._NET_SUPPORTING_WM_CHECK], 0);
    // This comes last because it notifies: a listener that asks for the active window or the
    // desktops then gets the new values.
    updateClientList(std::move(values[e._NET_CLIENT_LIST_STACKING]));
}

std::uint32_t X11WindowTracker::desktopCount(const std::vector<std::uint32_t>& values) {
    // A missing or zero count becomes 1, so there is at least one desktop; the upper bound is
    // applied after that.
    const std::uint32_t count = std::max<std::uint32_t>(firstOr(values, 1), 1);
    return PropertyBounds::boundedCount(x_, x_.ewmh()._NET_NUMBER_OF_DESKTOPS, count,
                                        PropertyBounds::desktops);
}

void X11WindowTracker::updateClientList(std::vector<std::uint32_t> stacking) {
    // Only ids not yet known are read. Known windows keep their facts, so a mere change of
    // stacking order sends no requests for windows.
    std::vector<std::uint32_t> added;
    for (const auto id : stacking) {
        if (!windows_.contains(id)) {
            added.push_back(id);
        }
    }
    const std::set<std::uint32_t> present(stacking.begin(), stacking.end());
    std::erase_if(windows_, [&](const auto& entry) { return !present.contains(entry.first); });
    if (!added.empty()) {
        // The mask is set before the read: a property changed in between then sends an event,
        // while the reverse order would miss it.
        x_.addEventMask(added, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        for (auto& facts : reader_.read(added, X11WindowReader::Icon::read)) {
            windows_.emplace(facts.id, std::move(facts));
        }
    }
    // A window gone before it could be read stays out of the order too.
    std::erase_if(stacking, [&](std::uint32_t id) { return !windows_.contains(id); });
    stacking_ = std::move(stacking);
    notify(Change::windows);
}

void X11WindowTracker::reread(std::uint32_t id, X11WindowReader::Icon icon) {
    auto facts = reader_.read({id}, icon);
    const auto it = windows_.find(id);
    if (it == windows_.end()) {
        return;
    }
    if (facts.empty()) {
        return; // gone: its DestroyNotify or the client list takes it out
    }
    if (icon == X11WindowReader::Icon::skip) {
        facts.front().iconWidth = it->second.iconWidth;
        facts.front().iconHeight = it->second.iconHeight;
        facts.front().iconPixels = std::move(it->second.iconPixels);
    }
    const bool changed = !(facts.front() == it->second);
    it->second = std::move(facts.front());
    if (changed) {
        notify(Change::window);
    }
}

void X11WindowTracker::handleProperty(const xcb_property_notify_event_t& event) {
    const auto& e = x_.ewmh();
    if (event.window == x_.root()) {
        if (!rootFacts_.contains(event.atom)) {
            return;
        }
        // An empty set means that no read is pending: the first change posts one and later ones
        // only join the set, so a burst is read once. readChangedRoot() empties the set before
        // reading, so a change noted after that posts anew.
        if (changedRoot_.empty()) {
            loop_.post(lifetime_.guard([](X11WindowTracker& self) { self.readChangedRoot(); }));
        }
        changedRoot_.insert(event.atom);
        // The number of desktops bounds the current one: both are read together.
        if (event.atom == e._NET_CURRENT_DESKTOP || event.atom == e._NET_NUMBER_OF_DESKTOPS) {
            changedRoot_.insert({e._NET_CURRENT_DESKTOP, e._NET_NUMBER_OF_DESKTOPS});
        }
        return;
    }
    if (!windows_.contains(event.window) || !reader_.isTracked(event.atom)) {
        return;
    }
    if (event.atom == e._NET_FRAME_EXTENTS) {
        rereadFrame(event.window); // the window manager framing a new window sets these first
    } else if (event.atom == e._NET_WM_PID) {
        reread(event.window, X11WindowReader::Icon::skip); // without one, the server names the process
    } else if (event.atom == e._NET_WM_ICON) {
        rereadIconLater(event.window);
    } else {
        rereadProperty(event.window, event.atom);
    }
}

void X11WindowTracker::readChangedRoot() {
    const auto& e = x_.ewmh();
    auto values = rootValues(x_, std::exchange(changedRoot_, {}));
    // An atom has an entry when it was asked for, even if it has no value. changed() has to come
    // before first(), whose operator[] would add an entry for an atom that was not asked for.
    const auto changed = [&](xcb_atom_t atom) { return values.contains(atom); };
    const auto first = [&](xcb_atom_t atom) { return firstOr(values[atom], 0); };
    // The property can be written again with the same window, which is no new window manager; the
    // other changes are then handled as usual.
    if (changed(e._NET_SUPPORTING_WM_CHECK) && first(e._NET_SUPPORTING_WM_CHECK) != windowManagerCheck_) {
        // Another window manager: everything is read again.
        rescan();
        notify(Change::activeWindow);
        notify(Change::desktops);
        return;
    }
    // The windows first: the new active window may be one of the new ones.
    if (changed(e._NET_CLIENT_LIST_STACKING)) {
        updateClientList(std::move(values[e._NET_CLIENT_LIST_STACKING]));
    }
    if (changed(e._NET_ACTIVE_WINDOW)) {
        activeWindow_ = first(e._NET_ACTIVE_WINDOW);
        notify(Change::activeWindow);
    }
    // This covers a change of the number of desktops too: handleProperty() puts both atoms into
    // the set together, so the count below was read as well.
    if (changed(e._NET_CURRENT_DESKTOP)) {
        currentDesktop_ = first(e._NET_CURRENT_DESKTOP);
        numberOfDesktops_ = desktopCount(values[e._NET_NUMBER_OF_DESKTOPS]);
        notify(Change::desktops);
    }
    if (changed(e._NET_SHOWING_DESKTOP)) {
        showingDesktop_ = first(e._NET_SHOWING_DESKTOP) != 0;
        notify(Change::showingDesktop);
    }
}

// Several changes of one window's icon before the task runs cost a single read. The set is emptied
// before the reads start, so an icon noted later posts a new task.
void X11WindowTracker::rereadIconLater(std::uint32_t window) {
    if (changedIcons_.empty()) {
        loop_.post(lifetime_.guard([](X11WindowTracker& self) {
            for (const auto changed : std::exchange(self.changedIcons_, {})) {
                self.rereadProperty(changed, self.x_.ewmh()._NET_WM_ICON);
            }
        }));
    }
    changedIcons_.insert(window);
}

void X11WindowTracker::rereadProperty(std::uint32_t window, xcb_atom_t property) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) {
        return;
    }
    WindowFacts& current = it->second;
    // The icon, by far the largest fact, is left out of the copy unless it is what changed: a
    // terminal renames its window at every command.
    const bool icon = property == x_.ewmh()._NET_WM_ICON;
    std::vector<std::uint32_t> keptPixels;
    if (!icon) {
        // The pixels are set aside for the read: the copy and the comparison both see an empty
        // vector. They have to be back in place before notify(), as a listener may look at the
        // icon.
        keptPixels = std::exchange(current.iconPixels, {});
    }
    WindowFacts facts = current;
    const bool changed = reader_.readProperty(facts, property) && !(facts == current);
    if (changed) {
        current = std::move(facts);
    }
    if (!icon) {
        current.iconPixels = std::move(keptPixels);
    }
    if (changed) {
        notify(Change::window);
    }
}

// The event only serves to say which window changed: its coordinates can be relative to a frame,
// so the position is asked for again.
void X11WindowTracker::handleConfigure(const xcb_configure_notify_event_t& event) {
    rereadFrame(event.window);
}

void X11WindowTracker::rereadFrame(std::uint32_t window) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) {
        return;
    }
    // A move, a resize or new frame extents change only the geometry: nothing else is read again.
    WindowFacts& facts = it->second;
    // readFrame() writes into the facts in place, so the old rectangles are copied for the
    // comparison. A configure event that changed neither is not passed on.
    const Rect client = facts.client;
    const Rect frame = facts.frame;
    if (reader_.readFrame(facts) && (facts.client != client || facts.frame != frame)) {
        notify(Change::window);
    }
}

// This can come before the window manager updates its list, so the window leaves both the facts
// and the order here. An unknown window is ignored, and nobody is told.
void X11WindowTracker::handleDestroy(const xcb_destroy_notify_event_t& event) {
    if (windows_.erase(event.window) > 0) {
        std::erase(stacking_, event.window);
        notify(Change::windows);
    }
}

} // namespace korvane
