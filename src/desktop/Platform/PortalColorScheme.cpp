#include "Platform/PortalColorScheme.hpp"

#include "Foundation/Logger.hpp"
#include "Platform/DBusMessagePtr.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace korvane {
namespace {

constexpr const char* portalService = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* appearanceGroup = "org.freedesktop.appearance";
constexpr const char* colorSchemeKey = "color-scheme";

// Only the one setting is asked of the bus, and the portal's comings and goings.
constexpr const char* settingRule =
    "type='signal',sender='org.freedesktop.portal.Desktop',path='/org/freedesktop/portal/desktop',"
    "interface='org.freedesktop.portal.Settings',member='SettingChanged',"
    "arg0='org.freedesktop.appearance',arg1='color-scheme'";
constexpr const char* ownerRule = "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                  "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                                  "arg0='org.freedesktop.portal.Desktop'";

// Portals wrap the value once more than the interface says (a variant in a variant); more
// wrapping than this is no portal's.
constexpr int maxVariantWraps = 4;

using Message = DBusMessagePtr;

// Where the session bus is: the address the session names, else the one a systemd user session
// keeps; empty without either.
std::string sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        address != nullptr && *address != '\0') {
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    if (runtime != nullptr && *runtime != '\0' &&
        std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error)) {
        return std::string("unix:path=") + runtime + "/bus";
    }
    return {};
}

std::string text(DBusMessageIter* iter) {
    const char* value = nullptr;
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_STRING) {
        return {};
    }
    dbus_message_iter_get_basic(iter, &value);
    return value;
}

// The scheme the value at `iter` names: 1 prefers dark, 2 light; anything else (0 is "no
// preference") says nothing the theme's name cannot say better.
std::optional<ColorScheme> scheme(DBusMessageIter iter) {
    for (int wraps = 0; dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT; ++wraps) {
        if (wraps == maxVariantWraps) {
            return std::nullopt;
        }
        DBusMessageIter inner;
        dbus_message_iter_recurse(&iter, &inner);
        iter = inner;
    }
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_UINT32) {
        return std::nullopt;
    }
    dbus_uint32_t value = 0;
    dbus_message_iter_get_basic(&iter, &value);
    return value == 1   ? std::optional(ColorScheme::dark)
           : value == 2 ? std::optional(ColorScheme::light)
                        : std::nullopt;
}

bool comesFrom(DBusMessage* message, const std::string& sender) {
    const char* from = dbus_message_get_sender(message);
    return from != nullptr && !sender.empty() && sender == from;
}

} // namespace

// One connection to the session bus, from its opening to its loss, used by the worker alone.
class PortalColorScheme::Connection {
public:
    Connection(const std::string& address, PortalColorScheme& owner) : owner_(owner) {
        DBusError error;
        dbus_error_init(&error);
        c_ = dbus_connection_open_private(address.c_str(), &error);
        dbus_error_free(&error);
        if (c_ == nullptr) {
            return;
        }
        dbus_connection_set_exit_on_disconnect(c_, FALSE);
        dbus_connection_set_max_message_size(c_, maxMessageBytes);
        dbus_connection_set_watch_functions(c_, &Connection::addWatch, &Connection::removeWatch,
                                            &Connection::toggleWatch, this, nullptr);
        dbus_connection_add_filter(c_, &Connection::filter, this, nullptr);
        // Nothing here waits for an answer: the bus takes the requests in order, the hello first,
        // and the rules before the read, so no change falls between the read and the following.
        send(Message(
            dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello")));
        dbus_bus_add_match(c_, settingRule, nullptr);
        dbus_bus_add_match(c_, ownerRule, nullptr);
        readPortal();
    }
    ~Connection() {
        if (c_ != nullptr) {
            dbus_connection_close(c_);
            dbus_connection_unref(c_);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return c_ != nullptr; }

    // Reads, answers and writes until the connection is lost (true) or `stop` is written (false).
    // The socket is waited on for what the bus library asks (its watches): a wait for writing while
    // it has nothing it may write yet (its queue, until the bus has taken its credentials) would
    // return at once, over and over, and spin the worker through every handshake.
    bool follow(int stop) {
        for (;;) {
            while (dbus_connection_dispatch(c_) == DBUS_DISPATCH_DATA_REMAINS) {
            }
            if (!dbus_connection_get_is_connected(c_)) {
                return true;
            }
            std::vector<pollfd> waits{{stop, POLLIN, 0}};
            std::vector<DBusWatch*> waited;
            for (DBusWatch* watch : watches_) {
                if (dbus_watch_get_enabled(watch)) {
                    const unsigned flags = dbus_watch_get_flags(watch);
                    waits.push_back({dbus_watch_get_unix_fd(watch),
                                     static_cast<short>(((flags & DBUS_WATCH_READABLE) != 0 ? POLLIN : 0) |
                                                        ((flags & DBUS_WATCH_WRITABLE) != 0 ? POLLOUT : 0)),
                                     0});
                    waited.push_back(watch);
                }
            }
            if (::poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR) {
                return true;
            }
            if (waits[0].revents != 0) {
                return false;
            }
            for (std::size_t i = 0; i < waited.size(); ++i) {
                // Handling one may have ended the connection, and the others' watches with it.
                if (waits[i + 1].revents != 0 && std::ranges::find(watches_, waited[i]) != watches_.end()) {
                    dbus_watch_handle(waited[i], conditionOf(waits[i + 1].revents));
                }
            }
        }
    }

private:
    static unsigned conditionOf(short revents) {
        unsigned condition = 0;
        condition |= (revents & POLLIN) != 0 ? unsigned{DBUS_WATCH_READABLE} : 0U;
        condition |= (revents & POLLOUT) != 0 ? unsigned{DBUS_WATCH_WRITABLE} : 0U;
        condition |= (revents & POLLERR) != 0 ? unsigned{DBUS_WATCH_ERROR} : 0U;
        condition |= (revents & POLLHUP) != 0 ? unsigned{DBUS_WATCH_HANGUP} : 0U;
        return condition;
    }
    static dbus_bool_t addWatch(DBusWatch* watch, void* self) {
        static_cast<Connection*>(self)->watches_.push_back(watch);
        return TRUE;
    }
    static void removeWatch(DBusWatch* watch, void* self) {
        std::erase(static_cast<Connection*>(self)->watches_, watch);
    }
    // Whether a watch is on is read at each wait.
    static void toggleWatch(DBusWatch*, void*) {}

    static DBusHandlerResult filter(DBusConnection*, DBusMessage* message, void* self) {
        static_cast<Connection*>(self)->take(message);
        // Anything else the connection is sent is answered as the bus library answers it.
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }

    void take(DBusMessage* message) {
        const int type = dbus_message_get_type(message);
        if (dbus_message_is_signal(message, settingsInterface, "SettingChanged")) {
            takeSettingChanged(message);
        } else if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
            takeOwnerChanged(message);
        } else if ((type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) &&
                   readSerial_ != 0 && dbus_message_get_reply_serial(message) == readSerial_) {
            takeReadReply(message, type == DBUS_MESSAGE_TYPE_METHOD_RETURN);
        }
    }

    // Taken only from the portal that answered or came last: any program may send a signal
    // to this connection by its name, past the rules.
    void takeSettingChanged(DBusMessage* message) {
        DBusMessageIter iter;
        if (!comesFrom(message, portal_) || !dbus_message_iter_init(message, &iter) ||
            text(&iter) != appearanceGroup || !dbus_message_iter_next(&iter) ||
            text(&iter) != colorSchemeKey || !dbus_message_iter_next(&iter)) {
            return;
        }
        owner_.hand(scheme(iter));
    }

    // A portal that leaves takes its answer with it: the theme's name stands until one comes back,
    // which is read again (as is one that takes over from another).
    void takeOwnerChanged(DBusMessage* message) {
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        if (!comesFrom(message, DBUS_SERVICE_DBUS) ||
            !dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                                   DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) ||
            std::strcmp(name, portalService) != 0) {
            return;
        }
        portal_.clear();
        readSerial_ = 0;
        if (*after == '\0') {
            owner_.hand(std::nullopt);
        } else {
            readPortal();
        }
    }

    // No portal, or one without the key: no answer, and the theme's name stands.
    void takeReadReply(DBusMessage* message, bool answered) {
        readSerial_ = 0;
        DBusMessageIter iter;
        if (!answered || !dbus_message_iter_init(message, &iter)) {
            owner_.hand(std::nullopt);
            return;
        }
        portal_ = dbus_message_get_sender(message);
        owner_.hand(scheme(iter));
    }

    void readPortal() {
        Message read(dbus_message_new_method_call(portalService, portalPath, settingsInterface, "Read"));
        if (!read) {
            return;
        }
        const char* group = appearanceGroup;
        const char* key = colorSchemeKey;
        dbus_message_append_args(read.get(), DBUS_TYPE_STRING, &group, DBUS_TYPE_STRING, &key,
                                 DBUS_TYPE_INVALID);
        readSerial_ = send(std::move(read));
    }

    // The serial the message went out with; 0 when it could not be queued.
    dbus_uint32_t send(Message message) {
        dbus_uint32_t serial = 0;
        if (!message || !dbus_connection_send(c_, message.get(), &serial)) {
            return 0;
        }
        return serial;
    }

    PortalColorScheme& owner_;
    DBusConnection* c_ = nullptr;
    // What the bus library asks to be waited for: the socket's reading and writing.
    std::vector<DBusWatch*> watches_;
    // The portal's own name on the bus once it has answered; its signals alone are taken.
    std::string portal_;
    // The read awaiting its answer; 0 when none does.
    dbus_uint32_t readSerial_ = 0;
};

PortalColorScheme::PortalColorScheme(Scheduler& loop, Taken taken)
    : loop_(loop), taken_(std::move(taken)), stop_(::eventfd(0, EFD_CLOEXEC)) {
    // Without a way to wake the worker it could not be stopped: no portal then, as without a bus.
    if (stop_ >= 0) {
        worker_ = std::thread([this] { work(); });
    }
}

PortalColorScheme::~PortalColorScheme() {
    if (worker_.joinable()) {
        const std::uint64_t once = 1;
        [[maybe_unused]] const auto written = ::write(stop_, &once, sizeof once);
        worker_.join();
    }
    if (stop_ >= 0) {
        ::close(stop_);
    }
}

void PortalColorScheme::work() {
    const std::string address = sessionBusAddress();
    if (address.empty()) {
        return;
    }
    for (;;) {
        const auto made = std::chrono::steady_clock::now();
        bool opened = false;
        if (Connection bus(address, *this); bus.isOpen()) {
            opened = true;
            if (!bus.follow(stop_)) {
                return;
            }
            reportLoss();
        }
        if (!rest(made + (opened ? std::chrono::milliseconds(connectionSpacing) : unreachablePause))) {
            return;
        }
    }
}

bool PortalColorScheme::rest(std::chrono::steady_clock::time_point until) const {
    pollfd wait{stop_, POLLIN, 0};
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return true;
        }
        if (::poll(&wait, 1, static_cast<int>(left.count())) > 0) {
            return false;
        }
    }
}

void PortalColorScheme::hand(std::optional<ColorScheme> answer) {
    const std::lock_guard lock(mutex_);
    latest_ = answer;
    if (std::exchange(handPending_, true)) {
        return;
    }
    loop_.post(lifetime_.guard([](PortalColorScheme& self) {
        std::optional<ColorScheme> answer;
        {
            const std::lock_guard lock(self.mutex_);
            answer = self.latest_;
            self.handPending_ = false;
        }
        self.taken_(answer);
    }));
}

void PortalColorScheme::reportLoss() {
    // Said once: a sender of oversized messages would otherwise have it said at each connection.
    if (std::exchange(lossReported_, true)) {
        return;
    }
    loop_.post([] {
        Logger::dock().notice("Korvane's session bus connection that follows the desktop's light or dark "
                              "choice was lost (or refused a message larger than %ld bytes); it connects "
                              "again and reads the choice afresh.",
                              maxMessageBytes);
    });
}

} // namespace korvane
