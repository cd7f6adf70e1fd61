#include "Platform/DesktopScreens.hpp"

#include "Platform/ScreenSpace.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace korvane {
namespace {

Screen describe(const QScreen& screen, double primaryHeight) {
    Screen out;
    out.deviceDescription["NSScreenNumber"] =
        static_cast<std::int64_t>(DesktopScreens::displayNumber(screen));
    out.frame = ScreenSpace::fromQt(QRectF(screen.geometry()), primaryHeight);
    out.visibleFrame = ScreenSpace::fromQt(QRectF(screen.availableGeometry()), primaryHeight);
    out.backingScaleFactor = screen.devicePixelRatio();
    out.localizedName = screen.name().toStdString();
    return out;
}

} // namespace

DesktopScreens::DesktopScreens(NotificationCenter& notifications)
    : notifications_(notifications), context_(std::make_unique<QObject>()) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return; // no GUI application: no screens to follow
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    const auto changed = [this] { notifications_.post(screenParametersChangedNotification); };
    QObject::connect(app, &QGuiApplication::screenAdded, context_.get(), [this, changed](QScreen* screen) {
        watch(screen);
        changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, context_.get(), changed);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, context_.get(), changed);
}

DesktopScreens::~DesktopScreens() = default;

void DesktopScreens::watch(QScreen* screen) {
    const auto changed = [this] { notifications_.post(screenParametersChangedNotification); };
    QObject::connect(screen, &QScreen::geometryChanged, context_.get(), changed);
    QObject::connect(screen, &QScreen::availableGeometryChanged, context_.get(), changed);
}

std::vector<Screen> DesktopScreens::screens() const {
    std::vector<Screen> out;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return out;
    }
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
    if (all.empty()) {
        return std::nullopt;
    }
    return all.front();
}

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
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return (hash & 0x7FFFFFFFu) | 1u;
}

} // namespace korvane
