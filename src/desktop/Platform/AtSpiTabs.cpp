#include "Platform/AtSpiTabs.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/Text.hpp"
#include "Platform/DBusMessagePtr.hpp"

#include <algorithm>
#include <atomic>
#include <atspi/atspi-constants.h>
#include <cmath>
#include <cstdlib>
#include <dbus/dbus.h>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <variant>

namespace korvane {
namespace {

// How deep below a window its tab list is looked for: toolbars nest a few levels.
constexpr int tabListSearchDepth = 10;
// How many windows' tab lists are remembered: past it they are all looked for again.
constexpr std::size_t maxRememberedTabLists = 64;
// How deep inside one tab its close button is looked for.
constexpr int closeButtonSearchDepth = 3;
// How many of an object's actions are looked at: a tab offers two or three.
constexpr dbus_int32_t maxActions = 16;
// How much of an action's name a log line repeats.
constexpr std::size_t loggedActionBytes = 64;
// How often a tab just selected is looked at for its close button: about a browser's frame.
constexpr std::chrono::milliseconds closeButtonPoll{25};

constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* actionInterface = "org.a11y.atspi.Action";

// The actions that select a tab, as browsers name them: "switch" (Firefox), "doDefault" (the
// Chromium family, whose tabs offer only that and "showContextMenu"), and the usual press names.
const std::initializer_list<const char*> selectActions{"switch", "press", "click", "activate", "doDefault"};
const std::initializer_list<const char*> pressActions{"press", "click", "activate", "doDefault"};

int milliseconds(std::chrono::milliseconds duration) {
    return static_cast<int>(duration.count());
}

struct ConnectionCloser {
    void operator()(DBusConnection* connection) const {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;

using Message = DBusMessagePtr;

// The reply to `request`, waiting at most `timeout`; null on any failure. `slow` tells whether a
// failure took the whole timeout (nobody answered).
Message send(DBusConnection* connection, DBusMessage* request,
             std::chrono::milliseconds timeout = AtSpiTabs::callTimeout, bool* slow = nullptr) {
    DBusError error;
    dbus_error_init(&error);
    const auto started = std::chrono::steady_clock::now();
    Message reply(
        dbus_connection_send_with_reply_and_block(connection, request, milliseconds(timeout), &error));
    if (!reply && slow != nullptr) {
        *slow = std::chrono::steady_clock::now() - started >= timeout;
    }
    dbus_error_free(&error);
    return reply;
}

Message call(DBusConnection* connection, const char* destination, const char* path, const char* interface,
             const char* method) {
    Message request(dbus_message_new_method_call(destination, path, interface, method));
    return request ? send(connection, request.get()) : nullptr;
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

// An (so) reference as the bus writes it, at `iter`.
AtSpiTabs::Object readReference(DBusMessageIter* iter) {
    AtSpiTabs::Object object;
    DBusMessageIter fields;
    dbus_message_iter_recurse(iter, &fields);
    const char* text = nullptr;
    if (dbus_message_iter_get_arg_type(&fields) == DBUS_TYPE_STRING) {
        dbus_message_iter_get_basic(&fields, &text);
        object.bus = text;
        dbus_message_iter_next(&fields);
    }
    if (dbus_message_iter_get_arg_type(&fields) == DBUS_TYPE_OBJECT_PATH) {
        dbus_message_iter_get_basic(&fields, &text);
        object.path = text;
    }
    return object;
}

bool isNull(const AtSpiTabs::Object& object) {
    return object.bus.empty() || object.path == "/org/a11y/atspi/null";
}

} // namespace

// The worker's side: its connection to the accessibility bus and the questions it asks there.
// Every call checks the current job's deadline first; a call of a read that nobody answered ends
// the job and rests the application it went to.
class AtSpiTabs::Bus {
public:
    // One tab strip of a window: its tab list and the page tabs in it.
    struct Strip {
        Object list;
        std::vector<Object> tabs;
        bool holds(const Object& tab) const { return std::find(tabs.begin(), tabs.end(), tab) != tabs.end(); }
    };

    // How an action asked of an object went: carried out; not carried out or never asked; or
    // asked, and the application did not answer in time.
    enum class Acted { done, notDone, unanswered };

    Bus(Scheduler& loop, const std::atomic<bool>& stopping) : loop_(loop), stopping_(stopping) {}

    // Starts a read with `budget`; false while there is no bus, or while `application` (a bus
    // name; empty: any) rests. Within the read, the first call to a resting application is made
    // all the same, to learn whether it answers again; the other calls to it are not.
    bool beginRead(std::chrono::milliseconds budget, const std::string& application = {}) {
        if (!connect() || rests(application)) {
            return false;
        }
        start(budget, callTimeout, false);
        return true;
    }
    // Starts an action the user asked for: resting applications are asked too, each call may
    // wait longer, and a slow answer rests nothing. False while there is no bus.
    bool beginAction() {
        if (!connect()) {
            return false;
        }
        start(actionBudget, actionCallTimeout, true);
        return true;
    }
    // Ends the job; false when it ran out of time. After a read, the application that did not
    // answer in time (or was being asked when the budget ran out) then rests, and only it: a hung
    // browser costs its own tabs, and the other applications' are read on.
    bool end() {
        if (!timedOut_) {
            return true;
        }
        // Only an application rests (a unique bus name): the registry and the bus daemon serve every
        // application, and one slow answer of theirs on a busy machine would hide every browser's tabs.
        if (!action_ && culprit_.starts_with(':') && !rests(culprit_)) {
            restingUntil_[culprit_] = std::chrono::steady_clock::now() + restAfterTimeout;
            loop_.post([application = culprit_] {
                Logger::preview().notice(
                    "The application %{public}s did not answer on the accessibility bus in "
                    "time: its tabs are not read until it answers again.",
                    application.c_str());
            });
        }
        return false;
    }

    // ---- one object ----

    std::optional<std::vector<Object>> children(const Object& object) {
        const Message reply = ask(object, accessibleInterface, "GetChildren");
        DBusMessageIter iter;
        DBusMessageIter items;
        if (!reply || !dbus_message_iter_init(reply.get(), &iter) ||
            dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) {
            return std::nullopt;
        }
        std::vector<Object> list;
        dbus_message_iter_recurse(&iter, &items);
        while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRUCT) {
            if (Object child = readReference(&items); !isNull(child)) {
                list.push_back(std::move(child));
            }
            dbus_message_iter_next(&items);
        }
        return list;
    }
    AtspiRole role(const Object& object) {
        dbus_uint32_t role = ATSPI_ROLE_INVALID;
        const Message reply = ask(object, accessibleInterface, "GetRole");
        if (!reply ||
            !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_UINT32, &role, DBUS_TYPE_INVALID)) {
            return ATSPI_ROLE_INVALID;
        }
        return static_cast<AtspiRole>(role);
    }
    // The reply to a read of one of an object's accessible properties, and its value where it
    // is of `type`; the value reads from the reply, so both are kept together.
    struct PropertyRead {
        Message reply;
        DBusMessageIter value;
    };
    std::optional<PropertyRead> property(const Object& object, const char* interface, const char* name,
                                         int type) {
        Message request(dbus_message_new_method_call(object.bus.c_str(), object.path.c_str(),
                                                     DBUS_INTERFACE_PROPERTIES, "Get"));
        if (!request || !dbus_message_append_args(request.get(), DBUS_TYPE_STRING, &interface,
                                                  DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
            return std::nullopt;
        }
        PropertyRead read{send(std::move(request)), {}};
        DBusMessageIter iter;
        if (!read.reply || !dbus_message_iter_init(read.reply.get(), &iter) ||
            dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT) {
            return std::nullopt;
        }
        dbus_message_iter_recurse(&iter, &read.value);
        if (dbus_message_iter_get_arg_type(&read.value) != type) {
            return std::nullopt;
        }
        return read;
    }
    // The object's name, cut where every title is cut. The protocol hands a name over whole, in
    // one message that the bus daemon bounds, so it is cut as soon as it is read: nothing keeps,
    // sends on or draws more.
    std::optional<std::string> name(const Object& object) {
        auto read = property(object, accessibleInterface, "Name", DBUS_TYPE_STRING);
        if (!read) {
            return std::nullopt;
        }
        const char* text = nullptr;
        dbus_message_iter_get_basic(&read->value, &text);
        return std::string(utf8Prefix(text, maxTitleBytes));
    }
    // Whether the object is in `state`, one of the first 32 states (false when it does not say).
    bool hasState(const Object& object, AtspiStateType state) {
        const Message reply = ask(object, accessibleInterface, "GetState");
        DBusMessageIter iter;
        DBusMessageIter words;
        if (!reply || !dbus_message_iter_init(reply.get(), &iter) ||
            dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) {
            return false;
        }
        dbus_message_iter_recurse(&iter, &words);
        dbus_uint32_t first = 0;
        if (dbus_message_iter_get_arg_type(&words) == DBUS_TYPE_UINT32) {
            dbus_message_iter_get_basic(&words, &first);
        }
        return ((first >> state) & 1U) != 0;
    }
    std::optional<Rect> extents(const Object& object) {
        Message request(dbus_message_new_method_call(object.bus.c_str(), object.path.c_str(),
                                                     "org.a11y.atspi.Component", "GetExtents"));
        const dbus_uint32_t screen = ATSPI_COORD_TYPE_SCREEN;
        if (!request ||
            !dbus_message_append_args(request.get(), DBUS_TYPE_UINT32, &screen, DBUS_TYPE_INVALID)) {
            return std::nullopt;
        }
        const Message reply = send(std::move(request));
        DBusMessageIter iter;
        DBusMessageIter fields;
        if (!reply || !dbus_message_iter_init(reply.get(), &iter) ||
            dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRUCT) {
            return std::nullopt;
        }
        dbus_message_iter_recurse(&iter, &fields);
        dbus_int32_t values[4] = {};
        for (dbus_int32_t& value : values) {
            if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_INT32) {
                return std::nullopt;
            }
            dbus_message_iter_get_basic(&fields, &value);
            dbus_message_iter_next(&fields);
        }
        return Rect(values[0], values[1], values[2], values[3]);
    }
    std::int32_t pid(const std::string& bus) {
        Message request(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                                     "GetConnectionUnixProcessID"));
        const char* name = bus.c_str();
        if (!request ||
            !dbus_message_append_args(request.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
            return 0;
        }
        const Message reply = send(std::move(request));
        dbus_uint32_t pid = 0;
        if (!reply ||
            !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID)) {
            return 0;
        }
        return static_cast<std::int32_t>(pid);
    }
    // Performs the first of the object's actions named in `names` (in the object's order,
    // ignoring case); not done when it offers none of them (which is logged, naming `purpose`) or
    // refused. The names are read one by one: the fields of GetActions are not the action names in
    // every toolkit (Firefox answers ";;" there, the Chromium family empty texts), while GetName
    // is.
    Acted act(const Object& object, std::initializer_list<const char*> names, const char* purpose) {
        auto count = property(object, actionInterface, "NActions", DBUS_TYPE_INT32);
        if (!count) {
            return Acted::notDone;
        }
        dbus_int32_t offered = 0;
        dbus_message_iter_get_basic(&count->value, &offered);
        std::string seen;
        for (dbus_int32_t index = 0; index < std::min(offered, maxActions); ++index) {
            const auto action = actionName(object, index);
            if (!action) {
                return Acted::notDone;
            }
            for (const char* wanted : names) {
                if (equalsIgnoringCase(*action, wanted)) {
                    return doAction(object, index);
                }
            }
            seen += (seen.empty() ? "" : ", ") + std::string(utf8Prefix(*action, loggedActionBytes));
        }
        loop_.post([purpose, seen = seen.empty() ? std::string("none") : seen] {
            Logger::preview().notice(
                "Cannot %{public}s: it offers none of the actions korvane knows (%{public}s).", purpose,
                seen.c_str());
        });
        return Acted::notDone;
    }

    // ---- walks ----

    // The first object at most `depth` levels below `start` that `matches`, depth first. A page's
    // content is never searched: documents are not entered, as a page can hold thousands of
    // objects and the browser's own controls lie outside it.
    std::optional<Object> find(const Object& start, int depth,
                               const std::function<bool(const Object&, AtspiRole)>& matches) {
        for (const Object& child : children(start).value_or(std::vector<Object>{})) {
            if (timedOut_) {
                return std::nullopt;
            }
            const AtspiRole role = this->role(child);
            if (role == ATSPI_ROLE_DOCUMENT_WEB || role == ATSPI_ROLE_DOCUMENT_FRAME) {
                continue;
            }
            if (matches(child, role)) {
                return child;
            }
            if (depth > 1) {
                if (auto found = find(child, depth - 1, matches)) {
                    return found;
                }
            }
        }
        return std::nullopt;
    }
    // The accessible window of `window`: among the top-level children of its process's
    // applications, the first with its title, else the one whose centre lies nearest its frame's.
    std::optional<Object> window(const Window& window) {
        const Object desktop{"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"};
        for (const Object& application : children(desktop).value_or(std::vector<Object>{})) {
            if (timedOut_) {
                return std::nullopt;
            }
            if (pid(application.bus) != window.pid) {
                continue;
            }
            const auto windows = children(application).value_or(std::vector<Object>{});
            for (const Object& candidate : windows) {
                if (!window.title.empty() && name(candidate) == window.title) {
                    return candidate;
                }
            }
            const Object* nearest = nullptr;
            double best = std::numeric_limits<double>::infinity();
            for (const Object& candidate : windows) {
                if (const auto frame = extents(candidate)) {
                    const double distance =
                        std::hypot(frame->midX() - window.frame.midX(), frame->midY() - window.frame.midY());
                    if (distance < best) {
                        best = distance;
                        nearest = &candidate;
                    }
                }
            }
            if (nearest != nullptr) {
                return *nearest;
            }
        }
        return std::nullopt;
    }
    // The window's tab strip; nullopt when the window or its tab list is not found. The list is
    // looked for below the window once, and where it was found is remembered: a browser's own
    // controls are hundreds of objects, and a walk through them costs a read most of its budget on
    // a busy machine, while the remembered list is checked in a few questions.
    std::optional<Strip> strip(const Window& target) {
        const auto element = window(target);
        if (!element) {
            return std::nullopt;
        }
        auto list = rememberedTabList(*element);
        if (!list) {
            list = find(*element, tabListSearchDepth,
                        [](const Object&, AtspiRole role) { return role == ATSPI_ROLE_PAGE_TAB_LIST; });
            if (!list) {
                return std::nullopt;
            }
            if (tabLists_.size() >= maxRememberedTabLists) {
                tabLists_.clear();
            }
            tabLists_[*element] = *list;
        }
        Strip strip{*list, {}};
        for (const Object& child : children(*list).value_or(std::vector<Object>{})) {
            if (role(child) == ATSPI_ROLE_PAGE_TAB) {
                strip.tabs.push_back(child);
            }
        }
        return strip;
    }
    // The tab list found below `window` before, while it is still a tab list there; a browser that
    // rebuilt its toolbars has it looked for again.
    std::optional<Object> rememberedTabList(const Object& window) {
        const auto remembered = tabLists_.find(window);
        if (remembered == tabLists_.end()) {
            return std::nullopt;
        }
        const Object list = remembered->second;
        if (role(list) == ATSPI_ROLE_PAGE_TAB_LIST && isBelow(list, window)) {
            return list;
        }
        if (!timedOut_) {
            tabLists_.erase(window);
        }
        return std::nullopt;
    }
    // Whether `ancestor` is at most as many levels above `object` as a tab list is looked for.
    bool isBelow(const Object& object, const Object& ancestor) {
        Object current = object;
        for (int level = 0; level < tabListSearchDepth; ++level) {
            auto read = property(current, accessibleInterface, "Parent", DBUS_TYPE_STRUCT);
            if (!read) {
                return false;
            }
            current = readReference(&read->value);
            if (current == ancestor) {
                return true;
            }
            if (isNull(current)) {
                return false;
            }
        }
        return false;
    }
    // The strip of `window` when `tab` is still one of its tabs; else how the action ends: failed
    // when the browser did not answer in time, gone when it did and the tab is not there.
    std::variant<Strip, Outcome> stripHolding(const Window& window, const Object& tab) {
        auto found = strip(window);
        if (timedOut_) {
            return Outcome::failed;
        }
        if (!found || !found->holds(tab)) {
            return Outcome::gone;
        }
        return std::move(*found);
    }
    // Selects the tab when it is still a tab of `window`.
    Outcome select(const Window& window, const Object& tab) {
        const auto found = stripHolding(window, tab);
        if (const auto* outcome = std::get_if<Outcome>(&found)) {
            return *outcome;
        }
        return outcome(act(tab, selectActions, "select a tab"));
    }
    // The tab's close button; `showing`: only while it is on screen. The Chromium family keeps the
    // close buttons of its narrow tabs on the bus while hiding them, and answers a press of a hidden
    // one as done while nothing closes; Firefox tells its buttons on screen a moment after the tab
    // strip has scrolled.
    std::optional<Object> closeButton(const Object& tab, bool showing = true) {
        return find(tab, closeButtonSearchDepth, [&](const Object& object, AtspiRole role) {
            return role == ATSPI_ROLE_PUSH_BUTTON &&
                   asciiLowercased(name(object).value_or("")).find("close") != std::string::npos &&
                   (!showing || hasState(object, ATSPI_STATE_SHOWING));
        });
    }
    // Closes the tab through its close button, when it is still a tab of `window`. Where only the
    // selected tab shows one (narrow tabs, in both browser families), the tab is selected for it,
    // and the tab the user had selected is selected again, also when the browser was too slow for
    // the close.
    Outcome close(const Window& window, const Object& tab) {
        const auto closeEnd = end_ - reselectShare;
        deadline_ = std::min(deadline_, closeEnd);
        const auto found = stripHolding(window, tab);
        if (const auto* outcome = std::get_if<Outcome>(&found)) {
            return *outcome;
        }
        const Strip& strip = std::get<Strip>(found);
        if (const auto button = closeButton(tab)) {
            return pressClose(*button, strip, tab, closeEnd);
        }
        std::optional<Object> selected;
        for (const Object& sibling : strip.tabs) {
            if (sibling != tab && hasState(sibling, ATSPI_STATE_SELECTED)) {
                selected = sibling;
                break;
            }
        }
        // A browser whose selected tab has no close button either offers none on the bus.
        if (!selected || !closeButton(*selected, false)) {
            return Outcome::failed;
        }
        std::optional<Object> button;
        const Acted chosen = act(tab, selectActions, "select a tab");
        if (chosen == Acted::done) {
            const auto giveUp = std::chrono::steady_clock::now() + closeButtonWait;
            while (!(button = closeButton(tab)) && !timedOut_ && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(closeButtonPoll);
            }
            if (!button && !timedOut_) {
                loop_.post([] {
                    Logger::preview().notice(
                        "A tab selected to be closed showed no close button within %ld ms.",
                        static_cast<long>(closeButtonWait.count()));
                });
            }
        }
        const Outcome outcome = button ? pressClose(*button, strip, tab, closeEnd) : Outcome::failed;
        // The user's tab comes back whatever became of the close: the tab was selected (or may
        // have been, when the select was not answered in time) only for it. A browser that fell
        // silent past the budget gets it at its next read that it answers.
        if (chosen != Acted::notDone) {
            allow(actionCallTimeout, end_);
            if (act(*selected, selectActions, "select a tab") != Acted::done && timedOut_) {
                reselects_[selected->bus] = {window, tab, *selected};
            }
        }
        return outcome;
    }
    // After a read that `application` answered: the user's tab a close could not select again in
    // its budget is selected now, once, unless the user has chosen another tab meanwhile (the tab
    // selected for the close is neither gone nor still the selected one).
    void reselectAfterRead(const std::string& application) {
        const auto pending = reselects_.find(application);
        if (pending == reselects_.end()) {
            return;
        }
        const Reselect reselect = pending->second;
        reselects_.erase(pending);
        start(actionBudget, actionCallTimeout, true);
        const auto found = stripHolding(reselect.window, reselect.userTab);
        if (const auto* strip = std::get_if<Strip>(&found);
            strip != nullptr &&
            (!strip->holds(reselect.closed) || hasState(reselect.closed, ATSPI_STATE_SELECTED))) {
            act(reselect.userTab, selectActions, "select a tab");
        }
        end();
    }

private:
    void start(std::chrono::milliseconds budget, std::chrono::milliseconds timeout, bool action) {
        end_ = std::chrono::steady_clock::now() + budget;
        deadline_ = end_;
        callTimeout_ = timeout;
        action_ = action;
        timedOut_ = false;
        silent_ = false;
        lastCalled_.clear();
        culprit_.clear();
        probed_.clear();
    }
    // Lets the job go on for `allowance` more, but not past `until`, also after it ran out of time
    // (not while stopping).
    void allow(std::chrono::milliseconds allowance, std::chrono::steady_clock::time_point until) {
        if (stopping_) {
            return;
        }
        timedOut_ = false;
        silent_ = false;
        deadline_ = std::min(std::chrono::steady_clock::now() + allowance, until);
    }
    static Outcome outcome(Acted acted) {
        return acted == Acted::done         ? Outcome::done
               : acted == Acted::unanswered ? Outcome::unconfirmed
                                            : Outcome::failed;
    }
    // Presses the tab's close button and waits, until `until` at most, for the tab to leave the
    // strip: a press answered as done does not always close the tab, and a press answered late
    // may still close it. Only the browser's own answer that the tab is still there tells that it
    // was not closed: when it falls silent, the close may have been carried out.
    Outcome pressClose(const Object& button, const Strip& strip, const Object& tab,
                       std::chrono::steady_clock::time_point until) {
        const Acted pressed = act(button, pressActions, "press a tab's close button");
        if (pressed == Acted::notDone) {
            return Outcome::failed;
        }
        allow(closeWait, until);
        bool stillListed = false;
        for (;;) {
            // A read begun with less than a read's time left would be cut short by the wait's end,
            // which tells nothing of the browser: a busy browser that answered every read is not
            // taken as fallen silent, and its last answer stands.
            const bool readFits = std::chrono::steady_clock::now() + callTimeout <= deadline_;
            const auto listed = readFits ? children(strip.list) : std::nullopt;
            if (!readFits || timedOut_) {
                return stillListed && !silent_ ? Outcome::failed : Outcome::unconfirmed;
            }
            // A tab list that is gone went with its window, and the tab with it.
            if (!listed || std::find(listed->begin(), listed->end(), tab) == listed->end()) {
                return Outcome::done;
            }
            stillListed = true;
            std::this_thread::sleep_for(closeButtonPoll);
        }
    }
    bool connect() {
        if (connection_) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now < lookAgainAt_) {
            return false;
        }
        const char* given = std::getenv("AT_SPI_BUS_ADDRESS");
        const std::string address = given != nullptr && *given != '\0' ? std::string(given) : askSessionBus();
        connection_ = address.empty() ? nullptr : open(address);
        if (!connection_) {
            lookAgainAt_ = now + busLookupPause;
            if (!toldAbsent_) {
                toldAbsent_ = true;
                loop_.post([] {
                    Logger::preview().info(
                        "No accessibility bus answers: windows are shown without their tabs until one does.");
                });
            }
        }
        return connection_ != nullptr;
    }
    std::optional<std::string> actionName(const Object& object, dbus_int32_t index) {
        Message request(dbus_message_new_method_call(object.bus.c_str(), object.path.c_str(), actionInterface,
                                                     "GetName"));
        if (!request ||
            !dbus_message_append_args(request.get(), DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID)) {
            return std::nullopt;
        }
        const Message reply = send(std::move(request));
        const char* text = nullptr;
        if (!reply ||
            !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) {
            return std::nullopt;
        }
        return std::string(utf8Prefix(text, maxTitleBytes));
    }
    Acted doAction(const Object& object, dbus_int32_t index) {
        Message request(dbus_message_new_method_call(object.bus.c_str(), object.path.c_str(), actionInterface,
                                                     "DoAction"));
        if (!request ||
            !dbus_message_append_args(request.get(), DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID)) {
            return Acted::notDone;
        }
        if (timedOut_) {
            return Acted::notDone; // not asked
        }
        const Message reply = send(std::move(request));
        // Silent now, and not before: this very call went unanswered.
        if (!reply && silent_) {
            return Acted::unanswered;
        }
        dbus_bool_t done = FALSE;
        return reply &&
                       dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_BOOLEAN, &done,
                                             DBUS_TYPE_INVALID) &&
                       done == TRUE
                   ? Acted::done
                   : Acted::notDone;
    }
    Message ask(const Object& object, const char* interface, const char* method) {
        Message request(
            dbus_message_new_method_call(object.bus.c_str(), object.path.c_str(), interface, method));
        return request ? send(std::move(request)) : nullptr;
    }
    Message send(Message request) {
        const char* destination = dbus_message_get_destination(request.get());
        const std::string application = destination != nullptr ? destination : "";
        if (timedOut_ || stopping_) {
            timedOut_ = true;
            return nullptr;
        }
        if (!action_ && rests(application) && !probed_.insert(application).second) {
            timedOut_ = true; // resting and already asked once in this read: not asked again
            return nullptr;
        }
        const auto now = std::chrono::steady_clock::now();
        // A user's action never holds the worker past its budget: a call gets what is left of it.
        const auto timeout =
            action_ ? std::min(callTimeout_, std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now))
                    : callTimeout_;
        if (now >= deadline_ || timeout.count() <= 0) {
            timedOut_ = true;
            culprit_ = lastCalled_;
            return nullptr;
        }
        lastCalled_ = application;
        bool slow = false;
        Message reply = korvane::send(connection_.get(), request.get(), timeout, &slow);
        if (slow) {
            timedOut_ = true;
            silent_ = true;
            culprit_ = application;
        } else {
            restingUntil_.erase(application); // it answers again
        }
        return reply;
    }
    bool rests(const std::string& application) {
        const auto it = restingUntil_.find(application);
        if (it == restingUntil_.end()) {
            return false;
        }
        if (std::chrono::steady_clock::now() < it->second) {
            return true;
        }
        restingUntil_.erase(it);
        return false;
    }

    // A close's tab, and the user's tab it selected away from.
    struct Reselect {
        Window window;
        Object closed;
        Object userTab;
    };

    Scheduler& loop_;
    const std::atomic<bool>& stopping_;
    Connection connection_;
    // A bus that was not found is looked for again from then on; its absence is logged once.
    std::chrono::steady_clock::time_point lookAgainAt_{};
    bool toldAbsent_ = false;
    // Until when each application (by its bus name) that missed a deadline is left alone, unless
    // it answers again before; and the resting applications asked once in the current read.
    std::map<std::string, std::chrono::steady_clock::time_point> restingUntil_;
    std::set<std::string> probed_;
    // The user's tabs to select again at their applications' next answered read, by application.
    std::map<std::string, Reselect> reselects_;
    // Where each window's tab list was found, by the window's accessible object.
    std::map<Object, Object> tabLists_;
    // The application asked last in the current job, and the one to rest when the job ends.
    std::string lastCalled_;
    std::string culprit_;
    // The end of the job's budget, and the end of its current step (never later).
    std::chrono::steady_clock::time_point end_{};
    std::chrono::steady_clock::time_point deadline_{};
    std::chrono::milliseconds callTimeout_ = callTimeout;
    bool action_ = false;
    // The job ran out of time; and it did because the application asked last did not answer.
    bool timedOut_ = false;
    bool silent_ = false;
};

AtSpiTabs::AtSpiTabs(Scheduler& loop) : loop_(loop), worker_([this] { work(); }) {}

AtSpiTabs::~AtSpiTabs() {
    quitting_ = true;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    worker_.join();
}

void AtSpiTabs::work() {
    Bus bus(loop_, quitting_);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(bus);
    }
}

template <class T> void AtSpiTabs::ask(std::function<T(Bus&)> question, Completion<T> completion) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back([this, question = std::move(question), completion = std::move(completion)](Bus& bus) {
            loop_.post([completion, answer = question(bus)]() mutable { completion(std::move(answer)); });
        });
    }
    wake_.notify_one();
}

void AtSpiTabs::tabs(const Window& window, Completion<std::optional<std::vector<Object>>> completion,
                     Interest interest) {
    ask<std::optional<std::vector<Object>>>(
        [window, interest = std::move(interest)](Bus& bus) -> std::optional<std::vector<Object>> {
            if (interest.isWithdrawn() || !bus.beginRead(walkBudget)) {
                return std::nullopt;
            }
            auto strip = bus.strip(window);
            if (!bus.end() || !strip) {
                return std::nullopt;
            }
            bus.reselectAfterRead(strip->list.bus);
            return !strip->tabs.empty() ? std::optional(std::move(strip->tabs)) : std::nullopt;
        },
        std::move(completion));
}

void AtSpiTabs::name(const Object& tab, Completion<std::optional<std::string>> completion,
                     Interest interest) {
    ask<std::optional<std::string>>(
        [tab, interest = std::move(interest)](Bus& bus) -> std::optional<std::string> {
            if (interest.isWithdrawn() || !bus.beginRead(callTimeout, tab.bus)) {
                return std::nullopt;
            }
            auto name = bus.name(tab);
            return bus.end() ? name : std::nullopt;
        },
        std::move(completion));
}

void AtSpiTabs::select(const Window& window, const Object& tab, Completion<Outcome> completion) {
    ask<Outcome>(
        [window, tab](Bus& bus) {
            if (!bus.beginAction()) {
                return Outcome::failed;
            }
            const Outcome outcome = bus.select(window, tab);
            bus.end();
            return outcome;
        },
        std::move(completion));
}

void AtSpiTabs::close(const Window& window, const Object& tab, Completion<Outcome> completion) {
    ask<Outcome>(
        [window, tab](Bus& bus) {
            if (!bus.beginAction()) {
                return Outcome::failed;
            }
            const Outcome outcome = bus.close(window, tab);
            bus.end();
            return outcome;
        },
        std::move(completion));
}

} // namespace korvane
