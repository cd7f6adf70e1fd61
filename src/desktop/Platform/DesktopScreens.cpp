/*
 * Describes Qt's screens in the bottom-left space and announces their changes. Qt's screen signals
 * and property events on the X root window end in the same step, which drops the kept
 * descriptions, raises the change count and posts the notification. Descriptions are kept only
 * when those signals are connected; an object built without a GUI application makes them anew at
 * each call. The main screen is found by converting the active window's frame from X pixels and
 * comparing it with the descriptions.
 */
#include "Platform/DesktopScreens.hpp"

#include "Platform/ScreenSpace.hpp"
#include "Utilities/KeyWindowScreen.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace korvane {
namespace {

// X pixels to Qt's device-independent pixels: korvane's screens share one scale factor on X11.
QRect toQt(const QRect& pixels, double ratio) {
    // toAlignedRect rounds outwards to whole units. At ratio 2, a top of 27 and a height of 1053
    // become 13.5 and 526.5, which gives a top of 13 and a height of 527, with the bottom edge
    // still at 540.
    return QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio, pixels.height() / ratio)
        .toAlignedRect();
}

QRect toPixels(const QRect& logical, double ratio) {
    return QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio, logical.height() * ratio)
        .toAlignedRect();
}

} // namespace

Screen DesktopScreens::describe(const QScreen& screen, double primaryHeight) const {
    Screen out;
    // Widened to std::int64_t, the integer type that property dictionaries are read with
    // elsewhere.
    out.deviceDescription["NSScreenNumber"] =
        static_cast<std::int64_t>(DesktopScreens::displayNumber(screen));
    out.frame = ScreenSpace::fromQt(QRectF(screen.geometry()), primaryHeight);
    QRect available = screen.availableGeometry();
    // The work area is kept in the server's pixels, so the screen's geometry goes out to pixels
    // and the visible part comes back. Qt's available geometry stands when there is no work area
    // or it gives no visible part for this screen.
    if (workArea_) {
        const double ratio = screen.devicePixelRatio();
        if (const auto visible = workArea_->visiblePart(toPixels(screen.geometry(), ratio))) {
            available = toQt(*visible, ratio);
        }
    }
    out.visibleFrame = ScreenSpace::fromQt(QRectF(available), primaryHeight);
    out.backingScaleFactor = screen.devicePixelRatio();
    // The monitor's product name from its EDID, as Qt reads it through RandR; the connector's
    // name where the monitor gives none.
    out.localizedName = (screen.model().isEmpty() ? screen.name() : screen.model()).toStdString();
    return out;
}

DesktopScreens::DesktopScreens(NotificationCenter& notifications, X11Connection* x11,
                               const X11WindowTracker* windows)
    : notifications_(notifications), windows_(windows), context_(std::make_unique<QObject>()) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return; // no GUI application: no screens to follow
    }
    if (x11 != nullptr) {
        followWorkArea(*x11);
    }
    // Screens that are already attached send no screenAdded, so they have to be watched from here.
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    // context_ is the receiver of each connection, so Qt drops them all when it is destroyed with
    // this object, and no lambda outlives the `this` it captured. A new screen is watched before
    // the change is announced, so its later moves are noticed too.
    QObject::connect(app, &QGuiApplication::screenAdded, context_.get(), [this](QScreen* screen) {
        watch(screen);
        changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, context_.get(), [this] { changed(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, context_.get(), [this] { changed(); });
    // Set only after the connections are made: from here on changed() can drop a kept description,
    // so keeping one is allowed.
    following_ = true;
}

void DesktopScreens::changed() {
    // The reset and the count come before the post, so an observer that asks for the screens from
    // inside the notification gets new descriptions and the new count.
    described_.reset();
    ++changeCount_;
    notifications_.post(screenParametersChangedNotification);
}

DesktopScreens::~DesktopScreens() = default;

void DesktopScreens::followWorkArea(X11Connection& x11) {
    workArea_ = std::make_unique<X11WorkArea>(x11);
    // The first refresh reads the values as they stand; later ones follow property events, which
    // the server sends for the root window only when the mask below is selected.
    workArea_->refresh();
    x11.addEventMask(x11.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    // The window manager recomputes the work area whenever a panel's struts or the desktop change.
    const xcb_atom_t workArea = x11.ewmh()._NET_WORKAREA;
    const xcb_atom_t desktop = x11.ewmh()._NET_CURRENT_DESKTOP;
    const xcb_window_t root = x11.root();
    workAreaSubscription_ =
        x11.subscribe(XCB_PROPERTY_NOTIFY, [this, workArea, desktop, root](const auto& event) {
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            // The subscription is to an event type and not to a window, so changes on other
            // windows and of other root properties are filtered out here.
            if (notify.window == root && (notify.atom == workArea || notify.atom == desktop)) {
                workArea_->refresh();
                changed();
            }
        });
}

void DesktopScreens::watch(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, context_.get(), [this] { changed(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, context_.get(), [this] { changed(); });
}

std::vector<Screen> DesktopScreens::screens() const {
    if (!following_) {
        return describeAll();
    }
    if (!described_) {
        described_ = describeAll();
    }
    // The caller gets a copy, which stays valid when a later change drops the kept descriptions.
    return *described_;
}

std::vector<Screen> DesktopScreens::describeAll() const {
    std::vector<Screen> out;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return out;
    }
    // Read once, so all screens are flipped against the same primary height.
    const double height = ScreenSpace::primaryHeight();
    // The primary screen holds the menu bar, so it comes first as on the platform.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        out.push_back(describe(*primary, height));
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            out.push_back(describe(*screen, height));
        }
    }
    return out;
}

std::optional<Screen> DesktopScreens::mainScreen() const {
    const auto all = screens();
    if (windows_ == nullptr) {
        // The front element is the primary screen because describeAll puts it first. The list is
        // empty when there is no GUI application.
        return all.empty() ? std::nullopt : std::optional(all.front());
    }
    return KeyWindowScreen::holding(all, keyWindowFrame());
}

std::optional<Rect> DesktopScreens::keyWindowFrame() const {
    const WindowFacts* active = windows_ != nullptr ? windows_->window(windows_->activeWindow()) : nullptr;
    if (active == nullptr) {
        return std::nullopt;
    }
    // The frame is in the server's pixels; the screens share one scale factor.
    const Rect& frame = active->frame;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double ratio = primary != nullptr ? primary->devicePixelRatio() : 1;
    const QPointF topLeft =
        ScreenSpace::qtFromPixels(QPoint(static_cast<int>(frame.minX()), static_cast<int>(frame.minY())));
    // The origin was already converted by qtFromPixels, so only the size is divided here: at ratio
    // 2, a window of 800 by 600 pixels becomes 400 by 300.
    return ScreenSpace::fromQt(QRectF(topLeft, QSizeF(frame.width() / ratio, frame.height() / ratio)));
}

// 0 stands for no display and cannot clash with a real one, because displayNumber gives only odd
// numbers.
std::uint32_t DesktopScreens::mainDisplayId() const {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return 0;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? displayNumber(*primary) : 0;
}

std::uint32_t DesktopScreens::displayNumber(const QScreen& screen) {
    // FNV-1a over the connector name, kept to 31 bits and never 0.
    std::uint32_t hash = 2166136261u;
    for (const char c : screen.name().toStdString()) {
        // The cast to unsigned char stops a negative char from being sign-extended and flipping
        // the upper 24 bits. The multiplication is unsigned and wraps modulo 2 to the 32nd.
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    // Clearing the top bit keeps the number positive as a signed 32-bit value, and setting the
    // lowest bit rules out 0: a hash of 0x80000000 becomes 1.
    return (hash & 0x7FFFFFFFu) | 1u;
}

} // namespace korvane
