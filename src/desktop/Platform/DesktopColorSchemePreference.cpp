#include "Platform/DesktopColorSchemePreference.hpp"

#include "X11/X11XSettingsWatch.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace korvane {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Portals wrap the value once more than the interface says (a variant in a variant); either way
// the number is inside.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

std::optional<ColorScheme> themeScheme(const X11XSettings& settings) {
    const auto* value = settings.value("Net/ThemeName");
    const auto* name = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    if (name == nullptr || name->empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(*name).endsWith(QStringLiteral("-dark"), Qt::CaseInsensitive)
               ? ColorScheme::dark
               : ColorScheme::light;
}

} // namespace

DesktopColorSchemePreference::DesktopColorSchemePreference(X11XSettingsWatch* settings) {
    if (settings != nullptr) {
        settingsSubscription_ = settings->settings().sink([this](const X11XSettings& current) {
            theme_ = themeScheme(current);
            update();
        });
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QDBusMessage)));
    // A portal that leaves the bus takes its answer with it: the theme's name stands until one
    // comes back, which is asked again (as is one that takes over from another).
    auto* portalOwner =
        new QDBusServiceWatcher(portalService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(portalOwner, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (newOwner.isEmpty()) {
                    takePortalValue({});
                } else {
                    readPortal();
                }
            });
    readPortal();
}

void DesktopColorSchemePreference::readPortal() {
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // No portal, or one without the key: the settings manager's theme stands.
        if (!reply.isError()) {
            takePortalValue(reply.argumentAt(0));
        }
        call->deleteLater();
    });
}

void DesktopColorSchemePreference::portalSettingChanged(const QDBusMessage& message) {
    // Taken whole and unpacked here: the signal's value is a variant, which a typed slot would
    // have to match exactly to be connected at all.
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() == 3 && arguments[0].toString() == appearanceGroup &&
        arguments[1].toString() == colorSchemeKey) {
        takePortalValue(arguments[2]);
    }
}

void DesktopColorSchemePreference::takePortalValue(const QVariant& value) {
    bool isNumber = false;
    const uint scheme = unwrapped(value).toUInt(&isNumber);
    // 0 is "no preference": the portal then says nothing the theme's name cannot say better.
    portal_ = !isNumber     ? std::nullopt
              : scheme == 1 ? std::optional(ColorScheme::dark)
              : scheme == 2 ? std::optional(ColorScheme::light)
                            : std::nullopt;
    // Taken once this turn's signals are all in: only the last of a burst matters, and a portal
    // flipping the scheme thousands of times a second must not have every window repaint for each.
    if (!updatePending_) {
        updatePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                updatePending_ = false;
                update();
            },
            Qt::QueuedConnection);
    }
}

void DesktopColorSchemePreference::update() {
    const std::optional<ColorScheme> preferred = portal_ ? portal_ : theme_;
    // The settings manager rewrites all its settings for any change (a font, a cursor): only a
    // change of scheme is one.
    if (preferred != preferred_.get()) {
        preferred_ = preferred;
    }
}

} // namespace korvane
