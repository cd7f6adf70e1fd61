// A stand-in for the desktop portal's settings on the session bus: answers `Read` of
// org.freedesktop.appearance color-scheme with the number given as its argument (wrapped in a
// variant twice, as real portals answer), and takes a new number from a test's
// org.korvane.test.PortalStandIn.SetColorScheme call, announcing it with SettingChanged before it
// replies. org.korvane.test.PortalStandIn.Flood(COUNT) announces COUNT changes as fast as it can,
// alternating dark (first) and light, and replies once all are sent; the last one stands.
// org.korvane.test.PortalStandIn.Oversized(BYTES) announces one change of color-scheme whose value
// is a text of BYTES bytes, far past any setting's size, and leaves the scheme as it was.
// org.korvane.test.PortalStandIn.OversizedAfterReads(BYTES, COUNT) does the same at once, and again
// right after answering each read of the setting that follows, COUNT times in all, as an owner that
// ends each new connection of a listener would; it replies once the COUNT-th is sent.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <cstdio>

namespace {

const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

class Settings : public QDBusVirtualObject {
public:
    explicit Settings(uint scheme) : scheme_(scheme) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> arguments = message.arguments();
        if (message.interface() == settingsInterface && message.member() == QLatin1String("Read")) {
            if (arguments.size() == 2 && arguments[0].toString() == group && arguments[1].toString() == key) {
                const QVariant inner = QVariant::fromValue(QDBusVariant(scheme_));
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
                if (oversizedLeft_ > 0) {
                    sendOversized(connection);
                }
            } else {
                connection.send(
                    message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                             QStringLiteral("Requested setting not found")));
            }
            return true;
        }
        if (message.member() == QLatin1String("SetColorScheme") && arguments.size() == 1) {
            announce(connection, arguments[0].toUInt());
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("Flood") && arguments.size() == 1) {
            for (uint i = 0; i < arguments[0].toUInt(); ++i) {
                announce(connection, i % 2 == 0 ? 1 : 2);
            }
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("Oversized") && arguments.size() == 1) {
            connection.send(oversized(arguments[0].toUInt()));
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("OversizedAfterReads") && arguments.size() == 2 &&
            arguments[1].toUInt() > 0) {
            oversizedBytes_ = arguments[0].toUInt();
            oversizedLeft_ = arguments[1].toUInt();
            oversizedOrder_ = message;
            sendOversized(connection);
            return true;
        }
        return false;
    }

private:
    // The signal with its group and key, awaiting its value.
    static QDBusMessage settingChanged() {
        QDBusMessage changed =
            QDBusMessage::createSignal(path, settingsInterface, QStringLiteral("SettingChanged"));
        changed << group << key;
        return changed;
    }

    // A change of the scheme whose value is a text of `bytes` bytes.
    static QDBusMessage oversized(uint bytes) {
        QDBusMessage changed = settingChanged();
        changed << QVariant::fromValue(QDBusVariant(QString(static_cast<qsizetype>(bytes), u'x')));
        return changed;
    }

    void sendOversized(const QDBusConnection& connection) {
        connection.send(oversized(oversizedBytes_));
        if (--oversizedLeft_ == 0) {
            connection.send(oversizedOrder_.createReply());
        }
    }

    void announce(const QDBusConnection& connection, uint scheme) {
        scheme_ = scheme;
        QDBusMessage changed = settingChanged();
        changed << QVariant::fromValue(QDBusVariant(scheme_));
        connection.send(changed);
    }

    uint scheme_;
    // What OversizedAfterReads still has to send, and the call to answer when it is done.
    uint oversizedBytes_ = 0;
    uint oversizedLeft_ = 0;
    QDBusMessage oversizedOrder_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s COLOR-SCHEME\n", argv[0]);
        return 2;
    }
    Settings settings(QString::fromLocal8Bit(argv[1]).toUInt());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(path, &settings) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "portal stand-in: cannot take the portal's name on the session bus\n");
        return 1;
    }
    return QCoreApplication::exec();
}
