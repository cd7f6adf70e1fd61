#include "Platform/AtSpiTabs.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/Text.hpp"

#include <atspi/atspi.h>
#include <cmath>
#include <cstdlib>
#include <dbus/dbus.h>
#include <functional>
#include <limits>
#include <memory>

namespace korvane {
namespace {

// How deep below a window its tab list is looked for: toolbars nest a few levels, pages deeper.
constexpr int tabListSearchDepth = 10;
// How deep inside one tab its close button is looked for.
constexpr int closeButtonSearchDepth = 3;

int milliseconds(std::chrono::milliseconds duration) {
    return static_cast<int>(duration.count());
}

// ---- finding the bus without the AT-SPI library ----

struct ConnectionCloser {
    void operator()(DBusConnection* connection) const {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// The reply to a method call, waiting at most the call timeout; null on any failure.
Message call(DBusConnection* connection, const char* destination, const char* path, const char* interface,
             const char* method) {
    Message request(dbus_message_new_method_call(destination, path, interface, method));
    if (!request) {
        return nullptr;
    }
    DBusError error;
    dbus_error_init(&error);
    Message reply(dbus_connection_send_with_reply_and_block(connection, request.get(),
                                                            milliseconds(AtSpiTabs::callTimeout), &error));
    dbus_error_free(&error);
    return reply;
}

// A private connection to the bus at `address` that has said hello within the call timeout.
Connection open(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    Connection connection(dbus_connection_open_private(address.c_str(), &error));
    dbus_error_free(&error);
    if (!connection ||
        !call(connection.get(), DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello")) {
        return nullptr;
    }
    return connection;
}

// The accessibility bus's address from the session bus's accessibility service; empty when
// there is no session bus or no such service.
std::string askSessionBus() {
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (session == nullptr || *session == '\0') {
        return {};
    }
    const Connection connection = open(session);
    if (!connection) {
        return {};
    }
    const Message reply =
        call(connection.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    const char* address = nullptr;
    if (!reply ||
        !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) ||
        address == nullptr) {
        return {};
    }
    return address;
}

// ---- the AT-SPI tree ----

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Accessible = std::unique_ptr<AtspiAccessible, Unref>;

} // namespace

// One walk through the tree: every call checks the walk's deadline first and notes a failure
// that took as long as the call timeout (the bus did not answer).
class AtSpiTabs::Walk {
public:
    Walk() : deadline_(std::chrono::steady_clock::now() + walkBudget) {}

    bool timedOut() const { return timedOut_; }

    std::vector<Accessible> children(AtspiAccessible* parent) {
        std::vector<Accessible> list;
        const gint count =
            ask([&](GError** error) { return atspi_accessible_get_child_count(parent, error); }, -1);
        for (gint i = 0; i < count && !timedOut_; ++i) {
            if (AtspiAccessible* child =
                    ask([&](GError** error) { return atspi_accessible_get_child_at_index(parent, i, error); },
                        static_cast<AtspiAccessible*>(nullptr))) {
                list.emplace_back(child);
            }
        }
        return list;
    }
    AtspiRole role(AtspiAccessible* element) {
        return ask([&](GError** error) { return atspi_accessible_get_role(element, error); },
                   ATSPI_ROLE_INVALID);
    }
    std::string name(AtspiAccessible* element) {
        gchar* text = ask([&](GError** error) { return atspi_accessible_get_name(element, error); },
                          static_cast<gchar*>(nullptr));
        std::string name = text != nullptr ? text : "";
        g_free(text);
        return name;
    }
    std::int32_t pid(AtspiAccessible* application) {
        return static_cast<std::int32_t>(
            ask([&](GError** error) { return atspi_accessible_get_process_id(application, error); }, 0U));
    }
    std::optional<Rect> extents(AtspiAccessible* element) {
        AtspiComponent* component = atspi_accessible_get_component_iface(element);
        if (component == nullptr) {
            return std::nullopt;
        }
        AtspiRect* rect = ask(
            [&](GError** error) {
                return atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, error);
            },
            static_cast<AtspiRect*>(nullptr));
        g_object_unref(component);
        if (rect == nullptr) {
            return std::nullopt;
        }
        const Rect frame(rect->x, rect->y, rect->width, rect->height);
        g_free(rect);
        return frame;
    }
    // Performs the first action whose name is one of `names` (ignoring case); false when none.
    bool act(AtspiAccessible* element, std::initializer_list<const char*> names) {
        AtspiAction* action = atspi_accessible_get_action_iface(element);
        if (action == nullptr) {
            return false;
        }
        bool done = false;
        const gint count = ask([&](GError** error) { return atspi_action_get_n_actions(action, error); }, 0);
        for (gint i = 0; i < count && !done && !timedOut_; ++i) {
            gchar* text = ask([&](GError** error) { return atspi_action_get_action_name(action, i, error); },
                              static_cast<gchar*>(nullptr));
            const std::string actionName = text != nullptr ? text : "";
            g_free(text);
            for (const char* wanted : names) {
                if (equalsIgnoringCase(actionName, wanted)) {
                    done =
                        ask([&](GError** error) { return atspi_action_do_action(action, i, error); }, FALSE);
                    break;
                }
            }
        }
        g_object_unref(action);
        return done;
    }
    // The first element at most `depth` levels below `start` (itself included) that `matches`.
    Accessible find(AtspiAccessible* start, int depth, const std::function<bool(AtspiAccessible*)>& matches) {
        for (auto& child : children(start)) {
            if (timedOut_) {
                return nullptr;
            }
            if (matches(child.get())) {
                return std::move(child);
            }
            if (depth > 1) {
                if (auto found = find(child.get(), depth - 1, matches)) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    // The accessible window of `window`: among the top-level children of its process's
    // application, the first with its title, else the one whose centre lies nearest its frame's.
    Accessible window(const AtSpiTabs::Window& window) {
        Accessible desktop(atspi_get_desktop(0));
        for (auto& application : children(desktop.get())) {
            if (pid(application.get()) != window.pid) {
                continue;
            }
            auto windows = children(application.get());
            for (auto& candidate : windows) {
                if (!window.title.empty() && name(candidate.get()) == window.title) {
                    return std::move(candidate);
                }
            }
            Accessible* nearest = nullptr;
            double best = std::numeric_limits<double>::infinity();
            for (auto& candidate : windows) {
                if (const auto frame = extents(candidate.get())) {
                    const double distance =
                        std::hypot(frame->midX() - window.frame.midX(), frame->midY() - window.frame.midY());
                    if (distance < best) {
                        best = distance;
                        nearest = &candidate;
                    }
                }
            }
            if (nearest != nullptr) {
                return std::move(*nearest);
            }
        }
        return nullptr;
    }
    // The page tabs of the window's first page-tab list, in order.
    std::vector<Accessible> tabs(const AtSpiTabs::Window& target) {
        const Accessible element = window(target);
        if (!element) {
            return {};
        }
        const Accessible list = find(element.get(), tabListSearchDepth,
                                     [&](AtspiAccessible* e) { return role(e) == ATSPI_ROLE_PAGE_TAB_LIST; });
        std::vector<Accessible> tabs;
        if (list) {
            for (auto& child : children(list.get())) {
                if (role(child.get()) == ATSPI_ROLE_PAGE_TAB) {
                    tabs.push_back(std::move(child));
                }
            }
        }
        return tabs;
    }

private:
    template <class Call, class T> T ask(Call call, T fallback) {
        if (timedOut_ || std::chrono::steady_clock::now() > deadline_) {
            timedOut_ = true;
            return fallback;
        }
        const auto started = std::chrono::steady_clock::now();
        GError* error = nullptr;
        T value = call(&error);
        if (error != nullptr) {
            g_error_free(error);
            if (std::chrono::steady_clock::now() - started >= callTimeout) {
                timedOut_ = true;
            }
            return fallback;
        }
        return value;
    }

    std::chrono::steady_clock::time_point deadline_;
    bool timedOut_ = false;
};

bool AtSpiTabs::connect() {
    if (state_ != State::unknown) {
        return state_ == State::connected;
    }
    const char* given = std::getenv("AT_SPI_BUS_ADDRESS");
    const std::string address = given != nullptr && *given != '\0' ? std::string(given) : askSessionBus();
    if (address.empty() || !open(address)) {
        state_ = State::absent;
        Logger::preview().info("No accessibility bus answers: windows are shown without their tabs.");
        return false;
    }
    // The library takes the address from here, and must find the bus we just reached.
    ::setenv("AT_SPI_BUS_ADDRESS", address.c_str(), 1);
    atspi_set_timeout(milliseconds(callTimeout), milliseconds(walkBudget));
    atspi_init();
    state_ = State::connected;
    return true;
}

bool AtSpiTabs::isConnected() {
    return connect();
}

template <class Body> bool AtSpiTabs::walk(Body body) {
    if (!connect() || std::chrono::steady_clock::now() < restingUntil_) {
        return false;
    }
    Walk walk;
    body(walk);
    if (walk.timedOut()) {
        restingUntil_ = std::chrono::steady_clock::now() + restAfterTimeout;
        Logger::preview().notice("The accessibility bus did not answer in time: tabs are not read for %ld s.",
                                 static_cast<long>(restAfterTimeout.count()));
        return false;
    }
    return true;
}

std::vector<std::string> AtSpiTabs::tabTitles(const Window& window) {
    std::vector<std::string> titles;
    const bool answered = walk([&](Walk& walk) {
        for (const auto& tab : walk.tabs(window)) {
            titles.push_back(walk.name(tab.get()));
        }
    });
    return answered ? titles : std::vector<std::string>{};
}

bool AtSpiTabs::select(const Window& window, std::size_t index) {
    bool selected = false;
    walk([&](Walk& walk) {
        const auto tabs = walk.tabs(window);
        if (index < tabs.size()) {
            selected = walk.act(tabs[index].get(), {"press", "click", "switch", "activate"});
        }
    });
    return selected;
}

bool AtSpiTabs::close(const Window& window, std::size_t index) {
    bool closed = false;
    walk([&](Walk& walk) {
        const auto tabs = walk.tabs(window);
        if (index >= tabs.size()) {
            return;
        }
        const Accessible button =
            walk.find(tabs[index].get(), closeButtonSearchDepth, [&](AtspiAccessible* e) {
                return walk.role(e) == ATSPI_ROLE_PUSH_BUTTON &&
                       asciiLowercased(walk.name(e)).find("close") != std::string::npos;
            });
        closed = button && walk.act(button.get(), {"press", "click", "activate"});
    });
    return closed;
}

} // namespace korvane
