#include "Platform/DesktopEventMonitors.hpp"

#include "Foundation/Logger.hpp"
#include "Platform/ScreenSpace.hpp"
#include "X11/MacKeyTable.hpp"
#include "X11/PropertyBounds.hpp"
#include "X11/XcbReply.hpp"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>
#include <string>
#include <utility>

namespace korvane {
namespace {

std::uint64_t flagsOf(Qt::KeyboardModifiers modifiers) {
    std::uint64_t flags = 0;
    flags |= modifiers.testFlag(Qt::ShiftModifier) ? EventModifierFlag::shift : 0;
    flags |= modifiers.testFlag(Qt::ControlModifier) ? EventModifierFlag::control : 0;
    flags |= modifiers.testFlag(Qt::AltModifier) ? EventModifierFlag::option : 0;
    flags |= modifiers.testFlag(Qt::MetaModifier) ? EventModifierFlag::command : 0; // Super on X11
    return flags;
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_CapsLock ||
           key == Qt::Key_AltGr;
}

std::optional<MonitoredEvent> keyEvent(const QKeyEvent& key) {
    MonitoredEvent out;
    const bool press = key.type() == QEvent::KeyPress;
    out.type = isModifierKey(key.key()) ? EventType::flagsChanged
               : press                  ? EventType::keyDown
                                        : EventType::keyUp;
    out.keyCode = static_cast<std::uint16_t>(MacKeyTable::keyCode(key.nativeVirtualKey()).value_or(0));
    out.modifierFlags = flagsOf(key.modifiers()) |
                        (key.nativeModifiers() & MacKeyTable::xLock ? EventModifierFlag::capsLock : 0);
    out.locationInScreen = ScreenSpace::fromQt(QPointF(QCursor::pos()));
    return out;
}

std::optional<MonitoredEvent> mouseEvent(const QMouseEvent& mouse) {
    MonitoredEvent out;
    switch (mouse.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const bool press = mouse.type() == QEvent::MouseButtonPress;
        if (mouse.button() == Qt::LeftButton) {
            out.type = press ? EventType::leftMouseDown : EventType::leftMouseUp;
        } else if (mouse.button() == Qt::RightButton) {
            out.type = press ? EventType::rightMouseDown : EventType::rightMouseUp;
        } else {
            return std::nullopt;
        }
        break;
    }
    case QEvent::MouseMove:
        if (!mouse.buttons().testFlag(Qt::LeftButton)) {
            return std::nullopt;
        }
        out.type = EventType::leftMouseDragged;
        break;
    default:
        return std::nullopt;
    }
    out.modifierFlags = flagsOf(mouse.modifiers());
    out.locationInScreen = ScreenSpace::fromQt(mouse.globalPosition());
    return out;
}

} // namespace

// Sees every event Qt sends; only those addressed to a window (not the widgets inside it, which
// get the same event again) are offered to the monitors.
class DesktopEventMonitors::Filter : public QObject {
public:
    explicit Filter(DesktopEventMonitors& owner) : owner_(owner) {}
    bool eventFilter(QObject* receiver, QEvent* event) override { return owner_.filter(receiver, event); }

private:
    DesktopEventMonitors& owner_;
};

DesktopEventMonitors::DesktopEventMonitors(X11KeyGrabs* grabs, X11PointerButtonWatch* buttons,
                                           X11WindowTracker* windows, Scheduler* loop)
    : grabs_(grabs), buttons_(buttons), windows_(windows), loop_(loop) {
    if (grabs_ != nullptr) {
        grabs_->onFocusChange([this](xcb_window_t focus) {
            xFocus_ = focus;
            updateKeyboardGrab();
            ownFocused(focus);
            focusLeftAfterAChange();
        });
    }
}

DesktopEventMonitors::~DesktopEventMonitors() {
    if (keyboardGrabbed_) {
        grabs_->ungrabKeyboard();
    }
    for (const auto& [token, grabs] : global_) {
        for (const auto grab : grabs) {
            grabs_->release(grab);
        }
    }
    if (buttonsWatched_) {
        buttons_->stop();
    }
}

std::optional<MonitoredEvent> DesktopEventMonitors::translate(const QEvent& event, const QWindow& window) {
    std::optional<MonitoredEvent> out;
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        out = keyEvent(static_cast<const QKeyEvent&>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        out = mouseEvent(static_cast<const QMouseEvent&>(event));
        break;
    default:
        break;
    }
    if (out) {
        // Asked only of input events: asking any other event's window would create its native
        // window early, before its flags and hints are set.
        out->windowNumber = window.winId();
    }
    return out;
}

bool DesktopEventMonitors::filter(QObject* receiver, QEvent* event) {
    // While recording, a chord is the recorder's before any shortcut of korvane's windows matches
    // it: Qt asks the focused widget whether it overrides shortcuts before it sends the key press,
    // and a shortcut that matched would never let the press come.
    if (!swallowing_.empty() && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (local_.empty() || !receiver->isWindowType()) {
        return false;
    }
    // A window hidden, mapped, unmapped, minimized or restored: Qt has taken in the change when it
    // sends it.
    if (!swallowing_.empty() && (event->type() == QEvent::Hide || event->type() == QEvent::Expose ||
                                 event->type() == QEvent::WindowStateChange)) {
        updateKeyboardGrab();
    }
    auto current = translate(*event, *static_cast<QWindow*>(receiver));
    if (!current) {
        return false;
    }
    // A handler may add or remove monitors. A recorder comes before the monitors installed ahead
    // of it: while it records, every key is its own, the window switcher's chord included.
    const auto monitors = local_;
    const auto swallowing = swallowing_;
    for (const bool recorders : {true, false}) {
        for (const auto& [token, monitor] : monitors) {
            if (swallowing.contains(token) != recorders || (monitor.mask & eventMask(current->type)) == 0) {
                continue;
            }
            current = monitor.handler(*current);
            if (!current) {
                return true;
            }
        }
    }
    return false;
}

EventMonitorToken DesktopEventMonitors::addLocalMonitor(EventTypeMask mask, LocalHandler handler) {
    if (!filter_ && QCoreApplication::instance() != nullptr) {
        filter_ = std::make_unique<Filter>(*this);
        QCoreApplication::instance()->installEventFilter(filter_.get());
    }
    const EventMonitorToken token = next_++;
    local_.emplace(token, Local{mask, std::move(handler)});
    return token;
}

std::optional<EventMonitorToken> DesktopEventMonitors::addGlobalMonitor(const std::vector<MonitoredKey>& keys,
                                                                        GlobalHandler handler) {
    if (grabs_ == nullptr) {
        return std::nullopt;
    }
    auto shared = std::make_shared<GlobalHandler>(std::move(handler));
    const xcb_window_t root = grabs_->root();
    std::vector<X11KeyGrabs::GrabId> taken;
    std::string refused;
    // X grants or refuses each chord on its own: the monitor keeps every chord it was granted,
    // so a window manager holding one of them leaves the others working.
    for (const MonitoredKey& key : keys) {
        const auto keysym = MacKeyTable::keysym(key.keyCode);
        const auto result =
            keysym ? grabs_->grab(*keysym, MacKeyTable::xModifiersOfFlags(key.modifierFlags), false,
                                  [shared, root, keyCode = key.keyCode](const xcb_key_press_event_t& press) {
                                      if (press.event != root) {
                                          return; // a press in korvane's own window: local monitors see it
                                      }
                                      MonitoredEvent event;
                                      event.type = EventType::keyDown;
                                      event.keyCode = keyCode;
                                      event.modifierFlags = MacKeyTable::eventFlags(press.state);
                                      event.locationInScreen =
                                          ScreenSpace::fromQt(QPointF(press.root_x, press.root_y));
                                      (*shared)(event);
                                  })
                   : X11KeyGrabs::Result{X11KeyGrabs::Outcome::noSuchKey};
        if (result.outcome == X11KeyGrabs::Outcome::grabbed) {
            taken.push_back(result.id);
        } else {
            refused += (refused.empty() ? "" : ", ") + MacKeyTable::chordName(key.keyCode, key.modifierFlags);
        }
    }
    if (!refused.empty()) {
        // Global key monitors serve the window switcher, whose log this is.
        Logger::preview().notice("The global key monitor cannot watch %{public}s: another program holds "
                                 "them or the keyboard lacks the key.",
                                 refused);
    }
    if (taken.empty()) {
        return std::nullopt;
    }
    const EventMonitorToken token = next_++;
    global_.emplace(token, std::move(taken));
    return token;
}

std::optional<EventMonitorToken> DesktopEventMonitors::addGlobalMouseMonitor(EventTypeMask mask,
                                                                             GlobalHandler handler) {
    if (buttons_ == nullptr) {
        return std::nullopt;
    }
    const EventMonitorToken token = next_++;
    globalMouse_.emplace(token, std::make_pair(mask, std::move(handler)));
    if (!updateButtonWatch()) {
        globalMouse_.erase(token);
        return std::nullopt;
    }
    return token;
}

bool DesktopEventMonitors::updateButtonWatch() {
    const bool wanted = buttons_ != nullptr && (!globalMouse_.empty() || !activationLoss_.empty());
    if (wanted && !buttonsWatched_) {
        buttonsWatched_ =
            buttons_->start([this](const X11PointerButtonWatch::Event& button) { buttonEvent(button); });
    } else if (!wanted && buttonsWatched_) {
        buttons_->stop();
        buttonsWatched_ = false;
    }
    return buttonsWatched_;
}

void DesktopEventMonitors::buttonEvent(const X11PointerButtonWatch::Event& button) {
    MonitoredEvent event;
    if (button.button == 1) {
        event.type = button.pressed ? EventType::leftMouseDown : EventType::leftMouseUp;
    } else if (button.button == 3) {
        event.type = button.pressed ? EventType::rightMouseDown : EventType::rightMouseUp;
    } else {
        return;
    }
    event.locationInScreen =
        ScreenSpace::fromQt(ScreenSpace::qtFromPixels(QPoint(button.rootX, button.rootY)));
    if (button.pressed && ownWindow(button.window) != nullptr) {
        event.windowNumber = button.window;
    }
    const auto monitors = globalMouse_; // a handler may add or remove monitors
    for (const auto& [token, monitor] : monitors) {
        if ((monitor.first & eventMask(event.type)) != 0) {
            monitor.second(event);
        }
    }
}

std::optional<EventMonitorToken>
DesktopEventMonitors::addActivationLossMonitor(ActivationLossHandler handler) {
    if (windows_ == nullptr || loop_ == nullptr) {
        return std::nullopt;
    }
    if (activationLoss_.empty()) {
        watchActivation(true);
    }
    const EventMonitorToken token = next_++;
    activationLoss_.emplace(token, ActivationLoss{std::move(handler), activationChanges_, std::nullopt});
    // Without the buttons (no X Input extension), every change counts as made from the keyboard.
    updateButtonWatch();
    return token;
}

void DesktopEventMonitors::watchActivation(bool watch) {
    activationWatch_.clear();
    announced_.clear();
    reading_ = false;
    ++watchStarts_;
    pressesCounted_ = buttons_ != nullptr ? buttons_->lastPress().number : 0;
    lastActive_ = XCB_WINDOW_NONE;
    heldBack_.reset();
    if (!watch) {
        return;
    }
    X11Connection& x = windows_->connection();
    x.subscribe(XCB_PROPERTY_NOTIFY, [this, &x](const xcb_generic_event_t& event) {
         const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
         if (property.window != x.root() || property.atom != x.ewmh()._NET_ACTIVE_WINDOW) {
             return;
         }
         // A press that made the window active may be released before korvane reads the change:
         // the buttons, and the press that came last, are taken as they stood when the window
         // manager made it.
         Announcement change{event.full_sequence, ++activationChanges_, false, {}};
         if (buttons_ != nullptr) {
             change.buttonHeld = buttons_->isHeld();
             change.press = buttons_->lastPress();
         }
         announced_.push_back(change);
         if (!reading_) {
             readActiveWindow();
         }
     }).store(activationWatch_);
}

void DesktopEventMonitors::readActiveWindow() {
    X11Connection& x = windows_->connection();
    const auto cookie =
        xcb_get_property(x.connection(), 0, x.root(), x.ewmh()._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 0, 1);
    reading_ = true;
    x.afterEventsSentSoFar(lifetime_.guard([cookie, start = watchStarts_](DesktopEventMonitors& self) {
        if (self.watchStarts_ == start) {
            self.activeWindowRead(cookie);
        } else {
            xcb_discard_reply(self.windows_->connection().connection(), cookie.sequence);
        }
    }));
}

void DesktopEventMonitors::activeWindowRead(xcb_get_property_cookie_t cookie) {
    xcb_connection_t* c = windows_->connection().connection();
    const auto reply = takeReply(xcb_get_property_reply, c, cookie);
    reading_ = false;
    // An event carries the number of the last request the server had handled when it sent it:
    // below the read's, the change came before the read and the value read shows it.
    const auto beforeRead = [&](const Announcement& change) {
        return static_cast<std::int32_t>(change.sequence - cookie.sequence) < 0;
    };
    bool held = false;
    std::optional<Announcement> latest;
    while (!announced_.empty() && beforeRead(announced_.front())) {
        held = held || announced_.front().buttonHeld;
        latest = announced_.front();
        announced_.pop_front();
    }
    if (!announced_.empty()) {
        readActiveWindow();
    }
    if (!latest) {
        return;
    }
    const auto values = PropertyBounds::cardinals(reply.get());
    const std::uint32_t active = values.empty() ? std::uint32_t{XCB_WINDOW_NONE} : values.front();
    // Out of the event filter: a monitor may close a window.
    loop_->post(
        lifetime_.guard([active, held, latest = *latest, start = watchStarts_](DesktopEventMonitors& self) {
            if (self.watchStarts_ == start) {
                self.activeWindowChanged(active, latest.number, held, latest.press);
            }
        }));
}

void DesktopEventMonitors::activeWindowChanged(std::uint32_t active, std::uint64_t announced, bool held,
                                               const X11PointerButtonWatch::Press& press) {
    // The window manager names no window for a moment while it moves the focus, to one of
    // korvane's windows too, and may name the same window again: only another window named counts.
    if (active == XCB_WINDOW_NONE || active == std::exchange(lastActive_, active)) {
        return;
    }
    const bool own = ownWindow(active) != nullptr;
    const bool byPress = held || pressWentTo(active, press);
    if (own) {
        heldBack_.reset();
        for (auto& [token, monitor] : activationLoss_) {
            if (monitor.addedAfter < announced) {
                monitor.ownActivatedAt = std::max(monitor.ownActivatedAt.value_or(0), announced);
            }
        }
        return;
    }
    if (xFocus_ && ownWindow(*xFocus_) != nullptr) {
        // The keyboard focus is still korvane's: the window manager names the window it gave
        // the focus to before, a moment late, or names the next one before it moves the focus
        // there. The change counts once the focus leaves korvane's windows.
        heldBack_ = HeldBack{announced, byPress};
        return;
    }
    activationLost(announced, byPress);
}

void DesktopEventMonitors::activationLost(std::uint64_t announced, bool byPress) {
    std::vector<EventMonitorToken> tokens;
    for (const auto& [token, monitor] : activationLoss_) {
        tokens.push_back(token);
    }
    for (const EventMonitorToken token : tokens) {
        // A handler may remove monitors, its own included.
        const auto it = activationLoss_.find(token);
        if (it != activationLoss_.end() && it->second.addedAfter < announced && it->second.ownActivatedAt &&
            announced > *it->second.ownActivatedAt) {
            const ActivationLossHandler handler = it->second.handler;
            handler(byPress);
        }
    }
}

void DesktopEventMonitors::ownFocused(xcb_window_t focus) {
    // X tells of the focus in korvane's own window as it happens, while the active window is read
    // only once its change is handled: on a busy machine the read may already name the window made
    // active after korvane's, which would never seem to have been korvane's.
    if (focus == XCB_WINDOW_NONE || activationLoss_.empty() || ownWindow(focus) == nullptr) {
        return;
    }
    lastActive_ = focus;
    heldBack_.reset();
    for (auto& [token, monitor] : activationLoss_) {
        monitor.ownActivatedAt = activationChanges_;
    }
}

void DesktopEventMonitors::focusLeftAfterAChange() {
    if (!heldBack_ || (xFocus_ && ownWindow(*xFocus_) != nullptr)) {
        return;
    }
    const HeldBack change = *std::exchange(heldBack_, std::nullopt);
    // Out of the event filter: a monitor may close a window.
    loop_->post(lifetime_.guard([change, start = watchStarts_](DesktopEventMonitors& self) {
        if (self.watchStarts_ == start) {
            self.activationLost(change.announced, change.byPress);
        }
    }));
}

bool DesktopEventMonitors::pressWentTo(std::uint32_t active, const X11PointerButtonWatch::Press& press) {
    if (press.number == std::exchange(pressesCounted_, press.number) || press.topLevel == XCB_WINDOW_NONE) {
        return false;
    }
    // The window manager may handle a press late, and make its window active only once the
    // press is over: the first window made active since a press, if the press went to it, is
    // still that press's doing. A window made active later, though the last press went to it, is
    // made so from the keyboard.
    return windows_->connection().topLevelOf(active) == press.topLevel;
}

std::optional<LocalKeyEventMonitors::Token>
DesktopEventMonitors::addSwallowingMonitor(std::function<void(const LocalKeyEvent&)> handler) {
    const EventMonitorToken token = addLocalMonitor(
        eventMask(EventType::keyDown) | eventMask(EventType::flagsChanged),
        [handler = std::move(handler)](const MonitoredEvent& event) -> std::optional<MonitoredEvent> {
            LocalKeyEvent key;
            key.type = event.type == EventType::keyDown ? LocalKeyEvent::Type::keyDown
                                                        : LocalKeyEvent::Type::modifiersChanged;
            key.keyCode = event.keyCode;
            key.modifierFlags = static_cast<std::uint32_t>(event.modifierFlags);
            handler(key);
            return std::nullopt;
        });
    swallowing_.insert(token);
    if (!activation_ && filter_) {
        activation_ = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, filter_.get(),
                                       [this] { updateKeyboardGrab(); });
    }
    updateKeyboardGrab();
    return token;
}

QWindow* DesktopEventMonitors::activeShownWindow() {
    QWindow* window = QGuiApplication::focusWindow();
    if (window == nullptr || !window->isVisible() || !window->isExposed() ||
        window->windowStates().testFlag(Qt::WindowMinimized)) {
        return nullptr;
    }
    return window;
}

QWindow* DesktopEventMonitors::ownWindow(xcb_window_t id) {
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle() != nullptr && static_cast<xcb_window_t>(window->winId()) == id) {
            return window;
        }
    }
    return nullptr;
}

bool DesktopEventMonitors::focusedElsewhere(const QWindow& window, xcb_window_t focus) {
    const QWindow* focused = ownWindow(focus);
    return focused != nullptr && focused != &window;
}

void DesktopEventMonitors::updateKeyboardGrab() {
    if (grabs_ == nullptr) {
        return;
    }
    // X tells first where the focus went; Qt follows a little later. Out of korvane, the keyboard
    // is let go at once; in another of korvane's windows than the one Qt still names, the grab
    // waits for Qt: taken for the window Qt names, it would move X's focus back there.
    QWindow* window = swallowing_.empty() || xFocus_ == XCB_NONE ? nullptr : activeShownWindow();
    if (window != nullptr && xFocus_ && focusedElsewhere(*window, *xFocus_)) {
        return;
    }
    if (window == grabWindow_ && keyboardGrabbed_ == (window != nullptr)) {
        return;
    }
    grabWindow_ = window;
    if (window == nullptr) {
        grabs_->ungrabKeyboard();
        keyboardGrabbed_ = false;
        return;
    }
    // Moves a grab held on another of korvane's windows. Refused (another client holds the
    // keyboard), the monitor still sees what reaches korvane.
    keyboardGrabbed_ = grabs_->grabKeyboard(static_cast<xcb_window_t>(window->winId()));
}

void DesktopEventMonitors::removeMonitor(EventMonitorToken token) {
    local_.erase(token);
    if (swallowing_.erase(token) > 0) {
        updateKeyboardGrab();
    }
    if (const auto found = global_.find(token); found != global_.end()) {
        for (const auto grab : found->second) {
            grabs_->release(grab);
        }
        global_.erase(found);
    }
    const bool mouse = globalMouse_.erase(token) > 0;
    const bool activation = activationLoss_.erase(token) > 0;
    if (activation && activationLoss_.empty()) {
        watchActivation(false);
    }
    if (mouse || activation) {
        updateButtonWatch();
    }
}

} // namespace korvane
