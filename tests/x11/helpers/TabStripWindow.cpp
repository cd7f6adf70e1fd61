// A window that shows the accessibility bus a browser's tab strip, for the tests and benchmark of
// tabs read from the bus. It speaks the bus itself, as Firefox and the Chromium family answer it
// (a toolkit's bridge answers some calls otherwise), and draws nothing but an empty window. The tree
// is shaped as the browsers shape theirs:
//   frame (named as the window: "<selected tab> — Tab strip: <open tabs>")
//     [document web: the page, with a tab list of its own and many paragraphs]  (--page-rows R)
//     [tool bar "Browser controls": push buttons, as the browsers' own controls]  (--controls C)
//     tool bar "Browser tabs"
//       page tab list
//         page tab "T01" … (--tabs N)
//           push button "Close Tab"
// --kind firefox: tabs offer "switch", close buttons "press", and every field of GetActions reads
// ";;"; --kind chromium: tabs offer "doDefault" and "showContextMenu", close buttons "click", the
// fields of GetActions are empty, and the page comes before the tab strip. Only GetName and
// NActions tell an action's name, as in both browsers. --narrow: only the selected tab shows its
// close button: Firefox's narrow tabs have none on the bus, the Chromium family's keep theirs there,
// neither showing nor visible, and answer a press of one as done while nothing closes; Firefox
// tells the selected tab's button on screen only a moment (0.3 s here) after the tab was selected,
// as its tab strip scrolls. --long-names K: each
// tab is named "Tnn: " and K euro signs, as a page sets any title it likes. --same-names NAME: every tab is
// named NAME, as pages often are ("New Tab", "Inbox"). --name-delay-ms D: a tab's name
// is answered after D ms, as a busy browser answers. --read-log FILE: a line is added to FILE as each tab
// name is read. --close-window-after-reads N: the window closes as the Nth tab name is read, while the
// program goes on answering the bus, as a browser does when one of its windows closes. --close-delay-ms D:
// a press of a close button is answered, and the tab closed, after D ms, as a browser whose page keeps it
// busy. --stall-after-close-ms D: once a close button's press is answered and its tab closed, nothing is
// answered for D ms, as a browser stopped just after a close. --stall-after-select-ms D: the same once the
// first select of a tab is answered, as a browser stopped just after a select. --refuse-close: a press of a
// close button is answered as done while nothing closes, as Firefox once did. --tab-actions A,B: the tabs
// offer these actions instead. --class C: the window's class (else the program's name). Selecting or closing
// a tab changes the window's title, which names the tabs "Tnn" whatever their names, so a test sees it from
// outside. --call-log FILE: a line naming the method is added to FILE at each call. --new-strip-on-select:
// each select of a tab puts the tabs in a tab list made anew, as a browser that rebuilds its toolbars.
#include <algorithm>
#include <atspi/atspi-constants.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr const char* pathPrefix = "/org/a11y/atspi/accessible/";
constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";

struct Options {
    int tabs = 3;
    bool chromium = false;
    bool narrow = false;
    int pageRows = 0;
    int controls = 0;
    std::string callLog;
    bool newStripOnSelect = false;
    int longNames = 0;
    std::string sameNames;
    int nameDelayMs = 0;
    std::string readLog;
    int closeWindowAfterReads = 0;
    int closeDelayMs = 0;
    int stallAfterCloseMs = 0;
    int stallAfterSelectMs = 0;
    bool refuseClose = false;
    // For two seconds after a close button's press, each list of children is answered this late.
    int slowChildrenAfterPressMs = 0;
    std::vector<std::string> tabActions;
    std::string windowClass;
};

struct Node {
    AtspiRole role;
    std::string name;
    // What the window's title calls a tab.
    std::string label;
    int parent = -1; // -1: the application
    std::vector<int> children;
    std::vector<std::string> actions;
    bool open = true;
};

Options options;
std::chrono::steady_clock::time_point slowChildrenUntil;
std::vector<Node> nodes;
int frame = -1;
int list = -1;
std::size_t selected = 0;
std::string uniqueName;

xcb_connection_t* x = nullptr;
xcb_window_t window = 0;

int add(int parent, AtspiRole role, std::string name, std::vector<std::string> actions = {},
        std::string label = {}) {
    nodes.push_back({role, std::move(name), std::move(label), parent, {}, std::move(actions)});
    const int id = static_cast<int>(nodes.size()) - 1;
    if (parent >= 0) {
        nodes[static_cast<std::size_t>(parent)].children.push_back(id);
    }
    return id;
}

Node& node(int id) {
    return nodes[static_cast<std::size_t>(id)];
}

std::vector<int>& tabs() {
    return node(list).children;
}

std::string tabId(int number) {
    return (number < 10 ? "T0" : "T") + std::to_string(number);
}

bool isSelected(int tab) {
    return selected < tabs().size() && tabs()[selected] == tab;
}

// When the selected tab was selected; the first one was long before.
std::chrono::steady_clock::time_point selectedAt;

// Whether the node is a narrow tab's hidden close button.
bool isHidden(int id) {
    const Node& n = node(id);
    if (!options.narrow || n.role != ATSPI_ROLE_PUSH_BUTTON) {
        return false;
    }
    return !isSelected(n.parent) || (!options.chromium && std::chrono::steady_clock::now() - selectedAt <
                                                              std::chrono::milliseconds(300));
}

// A node's children as the bus sees them: a narrow Firefox tab has its close button only while
// selected.
std::vector<int> shownChildren(int id) {
    if (id < 0) {
        return {frame};
    }
    const Node& n = node(id);
    if (n.role == ATSPI_ROLE_PAGE_TAB && options.narrow && !options.chromium && !isSelected(id)) {
        return {};
    }
    return n.children;
}

void showTitle() {
    std::string names;
    for (const int tab : tabs()) {
        names += (names.empty() ? "" : " ") + node(tab).label;
    }
    const std::string current = tabs().empty() ? std::string() : node(tabs()[selected]).label;
    const std::string title = current + " — Tab strip: " + names;
    node(frame).name = title;
    const auto atom = [](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return found;
    };
    const auto length = static_cast<std::uint32_t>(title.size());
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        length, title.data());
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, atom("UTF8_STRING"), 8, length,
                        title.data());
    xcb_flush(x);
}

// Moves the tabs into a tab list made anew in the same tool bar; the old list names nothing since.
void newStrip() {
    const int toolbar = node(list).parent;
    const std::vector<int> kept = tabs();
    node(list).open = false;
    std::erase(node(toolbar).children, list);
    list = add(toolbar, ATSPI_ROLE_PAGE_TAB_LIST, "");
    for (const int tab : kept) {
        node(tab).parent = list;
        node(list).children.push_back(tab);
    }
}

void select(int tab) {
    if (options.newStripOnSelect) {
        newStrip();
    }
    for (std::size_t i = 0; i < tabs().size(); ++i) {
        if (tabs()[i] == tab && selected != i) {
            selected = i;
            selectedAt = std::chrono::steady_clock::now();
        }
    }
    showTitle();
}

void close(int tab) {
    const bool wasSelected = tabs()[selected] == tab;
    const int kept = wasSelected ? -1 : tabs()[selected];
    std::erase(tabs(), tab);
    node(tab).open = false;
    for (const int child : node(tab).children) {
        node(child).open = false;
    }
    if (kept >= 0) {
        for (std::size_t i = 0; i < tabs().size(); ++i) {
            if (tabs()[i] == kept) {
                selected = i;
            }
        }
    } else if (selected >= tabs().size() && !tabs().empty()) {
        selected = tabs().size() - 1;
    }
    showTitle();
}

// ---- the bus ----

std::string pathOf(int id) {
    return id < 0 ? std::string(rootPath) : pathPrefix + std::to_string(id);
}

// The node at `path`: -1 for the application; false for a path that names nothing (a closed tab).
bool nodeAt(const char* path, int& id) {
    if (std::strcmp(path, rootPath) == 0) {
        id = -1;
        return true;
    }
    if (std::strncmp(path, pathPrefix, std::strlen(pathPrefix)) != 0) {
        return false;
    }
    char* end = nullptr;
    const long number = std::strtol(path + std::strlen(pathPrefix), &end, 10);
    if (end == nullptr || *end != '\0' || number < 0 || number >= static_cast<long>(nodes.size()) ||
        !nodes[static_cast<std::size_t>(number)].open) {
        return false;
    }
    id = static_cast<int>(number);
    return true;
}

void appendReference(DBusMessageIter* iter, const std::string& bus, const std::string& path) {
    DBusMessageIter fields;
    const char* busText = bus.c_str();
    const char* pathText = path.c_str();
    dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &fields);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_STRING, &busText);
    dbus_message_iter_append_basic(&fields, DBUS_TYPE_OBJECT_PATH, &pathText);
    dbus_message_iter_close_container(iter, &fields);
}

void appendVariant(DBusMessageIter* iter, int type, const char* signature, const void* value) {
    DBusMessageIter variant;
    dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, signature, &variant);
    dbus_message_iter_append_basic(&variant, type, value);
    dbus_message_iter_close_container(iter, &variant);
}

void appendString(DBusMessageIter* iter, const std::string& text) {
    const char* value = text.c_str();
    dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &value);
}

DBusHandlerResult reply(DBusConnection* c, DBusMessage* answer) {
    dbus_connection_send(c, answer, nullptr);
    dbus_message_unref(answer);
    return DBUS_HANDLER_RESULT_HANDLED;
}

DBusHandlerResult fail(DBusConnection* c, DBusMessage* message, const char* error) {
    return reply(c, dbus_message_new_error(message, error, "not offered by the tab strip"));
}

void noteNameRead() {
    static int reads = 0;
    if (!options.readLog.empty()) {
        std::ofstream(options.readLog, std::ios::app) << "name\n";
    }
    if (++reads == options.closeWindowAfterReads) {
        xcb_destroy_window(x, window);
        xcb_flush(x);
    }
    if (options.nameDelayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.nameDelayMs));
    }
}

DBusHandlerResult property(DBusConnection* c, DBusMessage* message, int id) {
    const char* interface = nullptr;
    const char* name = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                               DBUS_TYPE_INVALID)) {
        return fail(c, message, DBUS_ERROR_INVALID_ARGS);
    }
    DBusMessage* answer = dbus_message_new_method_return(message);
    DBusMessageIter iter;
    dbus_message_iter_init_append(answer, &iter);
    const std::string property = std::string(interface) + "." + name;
    if (property == "org.a11y.atspi.Accessible.Name") {
        const std::string text = id < 0 ? std::string("Tab strip") : node(id).name;
        if (id >= 0 && node(id).role == ATSPI_ROLE_PAGE_TAB) {
            noteNameRead();
        }
        const char* value = text.c_str();
        appendVariant(&iter, DBUS_TYPE_STRING, "s", &value);
    } else if (property == "org.a11y.atspi.Accessible.Description") {
        const char* value = "";
        appendVariant(&iter, DBUS_TYPE_STRING, "s", &value);
    } else if (property == "org.a11y.atspi.Accessible.ChildCount") {
        const auto count = static_cast<dbus_int32_t>(shownChildren(id).size());
        appendVariant(&iter, DBUS_TYPE_INT32, "i", &count);
    } else if (property == "org.a11y.atspi.Accessible.Parent") {
        DBusMessageIter variant;
        dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "(so)", &variant);
        if (id < 0) {
            appendReference(&variant, "org.a11y.atspi.Registry", rootPath);
        } else {
            appendReference(&variant, uniqueName, pathOf(node(id).parent));
        }
        dbus_message_iter_close_container(&iter, &variant);
    } else if (property == "org.a11y.atspi.Action.NActions" && id >= 0) {
        const auto count = static_cast<dbus_int32_t>(node(id).actions.size());
        appendVariant(&iter, DBUS_TYPE_INT32, "i", &count);
    } else {
        dbus_message_unref(answer);
        return fail(c, message, DBUS_ERROR_UNKNOWN_PROPERTY);
    }
    return reply(c, answer);
}

DBusHandlerResult accessible(DBusConnection* c, DBusMessage* message, int id, const std::string& method) {
    DBusMessage* answer = dbus_message_new_method_return(message);
    DBusMessageIter iter;
    dbus_message_iter_init_append(answer, &iter);
    if (method == "GetChildren") {
        if (std::chrono::steady_clock::now() < slowChildrenUntil) {
            std::this_thread::sleep_for(std::chrono::milliseconds(options.slowChildrenAfterPressMs));
        }
        DBusMessageIter items;
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(so)", &items);
        for (const int child : shownChildren(id)) {
            appendReference(&items, uniqueName, pathOf(child));
        }
        dbus_message_iter_close_container(&iter, &items);
    } else if (method == "GetRole") {
        const dbus_uint32_t role = id < 0 ? ATSPI_ROLE_APPLICATION : node(id).role;
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_UINT32, &role);
    } else if (method == "GetState") {
        dbus_uint32_t words[2] = {(1U << ATSPI_STATE_ENABLED) | (1U << ATSPI_STATE_SENSITIVE), 0};
        if (id < 0 || !isHidden(id)) {
            words[0] |= (1U << ATSPI_STATE_SHOWING) | (1U << ATSPI_STATE_VISIBLE);
        }
        if (id >= 0 && node(id).role == ATSPI_ROLE_PAGE_TAB) {
            words[0] |= 1U << ATSPI_STATE_SELECTABLE;
            if (isSelected(id)) {
                words[0] |= 1U << ATSPI_STATE_SELECTED;
            }
        }
        DBusMessageIter array;
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "u", &array);
        for (const dbus_uint32_t word : words) {
            dbus_message_iter_append_basic(&array, DBUS_TYPE_UINT32, &word);
        }
        dbus_message_iter_close_container(&iter, &array);
    } else if (method == "GetInterfaces") {
        DBusMessageIter array;
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "s", &array);
        appendString(&array, "org.a11y.atspi.Accessible");
        appendString(&array, "org.a11y.atspi.Component");
        if (id >= 0 && !node(id).actions.empty()) {
            appendString(&array, "org.a11y.atspi.Action");
        }
        dbus_message_iter_close_container(&iter, &array);
    } else {
        dbus_message_unref(answer);
        return fail(c, message, DBUS_ERROR_UNKNOWN_METHOD);
    }
    return reply(c, answer);
}

DBusHandlerResult action(DBusConnection* c, DBusMessage* message, int id, const std::string& method) {
    if (id < 0 || node(id).actions.empty()) {
        return fail(c, message, DBUS_ERROR_UNKNOWN_METHOD);
    }
    Node& n = node(id);
    DBusMessage* answer = dbus_message_new_method_return(message);
    DBusMessageIter iter;
    dbus_message_iter_init_append(answer, &iter);
    dbus_int32_t index = -1;
    const bool indexed = method != "GetActions";
    if (indexed && (!dbus_message_get_args(message, nullptr, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID) ||
                    index < 0 || index >= static_cast<dbus_int32_t>(n.actions.size()))) {
        dbus_message_unref(answer);
        return fail(c, message, DBUS_ERROR_INVALID_ARGS);
    }
    // What the browsers put in every field of GetActions, which is not the action's name.
    const std::string field = options.chromium ? "" : ";;";
    if (method == "GetActions") {
        DBusMessageIter array;
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(sss)", &array);
        for (std::size_t i = 0; i < n.actions.size(); ++i) {
            DBusMessageIter fields;
            dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &fields);
            for (int f = 0; f < 3; ++f) {
                appendString(&fields, field);
            }
            dbus_message_iter_close_container(&array, &fields);
        }
        dbus_message_iter_close_container(&iter, &array);
    } else if (method == "GetName") {
        appendString(&iter, n.actions[static_cast<std::size_t>(index)]);
    } else if (method == "GetLocalizedName" || method == "GetDescription" || method == "GetKeyBinding") {
        appendString(&iter, field);
    } else if (method == "DoAction") {
        const std::string& name = n.actions[static_cast<std::size_t>(index)];
        if (n.role == ATSPI_ROLE_PUSH_BUTTON && options.closeDelayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(options.closeDelayMs));
        }
        const dbus_bool_t done = TRUE;
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_BOOLEAN, &done);
        reply(c, answer);
        if (n.role == ATSPI_ROLE_PAGE_TAB && (name == "switch" || name == "doDefault")) {
            select(id);
            if (options.stallAfterSelectMs > 0) {
                dbus_connection_flush(c);
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::exchange(options.stallAfterSelectMs, 0)));
            }
        } else if (n.role == ATSPI_ROLE_PUSH_BUTTON && !isHidden(id)) {
            slowChildrenUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            if (!options.refuseClose) {
                close(n.parent);
                if (options.stallAfterCloseMs > 0) {
                    dbus_connection_flush(c);
                    std::this_thread::sleep_for(std::chrono::milliseconds(options.stallAfterCloseMs));
                }
            }
        }
        return DBUS_HANDLER_RESULT_HANDLED;
    } else {
        dbus_message_unref(answer);
        return fail(c, message, DBUS_ERROR_UNKNOWN_METHOD);
    }
    return reply(c, answer);
}

DBusHandlerResult handle(DBusConnection* c, DBusMessage* message, void*) {
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) {
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    int id = -1;
    if (!nodeAt(dbus_message_get_path(message), id)) {
        return fail(c, message, DBUS_ERROR_UNKNOWN_OBJECT);
    }
    const char* interfaceText = dbus_message_get_interface(message);
    const std::string interface = interfaceText != nullptr ? interfaceText : "";
    const std::string method = dbus_message_get_member(message);
    if (!options.callLog.empty()) {
        std::ofstream(options.callLog, std::ios::app) << method << '\n';
    }
    if (interface == DBUS_INTERFACE_PROPERTIES && method == "Get") {
        return property(c, message, id);
    }
    if (interface == "org.a11y.atspi.Accessible") {
        return accessible(c, message, id, method);
    }
    if (interface == "org.a11y.atspi.Action") {
        return action(c, message, id, method);
    }
    if (interface == "org.a11y.atspi.Component" && method == "GetExtents") {
        DBusMessage* answer = dbus_message_new_method_return(message);
        const dbus_int32_t extents[4] = {0, 0, 800, 500};
        DBusMessageIter iter;
        DBusMessageIter fields;
        dbus_message_iter_init_append(answer, &iter);
        dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &fields);
        for (const dbus_int32_t value : extents) {
            dbus_message_iter_append_basic(&fields, DBUS_TYPE_INT32, &value);
        }
        dbus_message_iter_close_container(&iter, &fields);
        return reply(c, answer);
    }
    return fail(c, message, DBUS_ERROR_UNKNOWN_METHOD);
}

// The accessibility bus's address: AT_SPI_BUS_ADDRESS, else the session bus's accessibility service.
std::string busAddress() {
    if (const char* given = std::getenv("AT_SPI_BUS_ADDRESS"); given != nullptr && *given != '\0') {
        return given;
    }
    DBusConnection* session = dbus_bus_get_private(DBUS_BUS_SESSION, nullptr);
    if (session == nullptr) {
        return {};
    }
    DBusMessage* ask =
        dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    DBusMessage* answer = dbus_connection_send_with_reply_and_block(session, ask, 10'000, nullptr);
    dbus_message_unref(ask);
    std::string address;
    const char* text = nullptr;
    if (answer != nullptr &&
        dbus_message_get_args(answer, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) {
        address = text;
    }
    if (answer != nullptr) {
        dbus_message_unref(answer);
    }
    dbus_connection_close(session);
    dbus_connection_unref(session);
    return address;
}

void buildTree() {
    nodes.reserve(static_cast<std::size_t>(8 + options.pageRows + options.controls + 2 * options.tabs));
    frame = add(-1, ATSPI_ROLE_FRAME, "");
    int page = -1;
    const auto addPage = [&] {
        if (options.pageRows <= 0) {
            return;
        }
        page = add(frame, ATSPI_ROLE_DOCUMENT_WEB, "Page");
        const int sections = add(page, ATSPI_ROLE_PAGE_TAB_LIST, "Sections");
        for (const char* name : {"Overview", "Details"}) {
            add(sections, ATSPI_ROLE_PAGE_TAB, name, {"click"});
        }
        for (int row = 0; row < options.pageRows; ++row) {
            add(page, ATSPI_ROLE_PARAGRAPH, "Row " + std::to_string(row + 1));
        }
    };
    if (options.chromium) {
        addPage();
    }
    if (options.controls > 0) {
        const int controls = add(frame, ATSPI_ROLE_TOOL_BAR, "Browser controls");
        for (int i = 1; i <= options.controls; ++i) {
            add(controls, ATSPI_ROLE_PUSH_BUTTON, "Control " + std::to_string(i), {"press"});
        }
    }
    const int toolbar = add(frame, ATSPI_ROLE_TOOL_BAR, "Browser tabs");
    list = add(toolbar, ATSPI_ROLE_PAGE_TAB_LIST, "");
    if (!options.chromium) {
        addPage();
    }
    const std::vector<std::string> tabActions = !options.tabActions.empty() ? options.tabActions
                                                : options.chromium
                                                    ? std::vector<std::string>{"doDefault", "showContextMenu"}
                                                    : std::vector<std::string>{"switch"};
    const std::vector<std::string> buttonActions{options.chromium ? "click" : "press"};
    for (int i = 1; i <= options.tabs; ++i) {
        std::string name = options.sameNames.empty() ? tabId(i) : options.sameNames;
        if (options.longNames > 0) {
            name += ": ";
            for (int k = 0; k < options.longNames; ++k) {
                name += "\u20ac";
            }
        }
        const int tab = add(list, ATSPI_ROLE_PAGE_TAB, name, tabActions, tabId(i));
        add(tab, ATSPI_ROLE_PUSH_BUTTON, "Close Tab", buttonActions);
    }
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::string next = i + 1 < argc ? argv[i + 1] : "";
        if (argument == "--narrow" || argument == "--refuse-close" || argument == "--new-strip-on-select") {
            (argument == "--narrow"         ? options.narrow
             : argument == "--refuse-close" ? options.refuseClose
                                            : options.newStripOnSelect) = true;
            continue;
        }
        ++i;
        if (argument == "--tabs") {
            options.tabs = std::atoi(next.c_str());
        } else if (argument == "--kind") {
            options.chromium = next == "chromium";
        } else if (argument == "--page-rows") {
            options.pageRows = std::atoi(next.c_str());
        } else if (argument == "--controls") {
            options.controls = std::atoi(next.c_str());
        } else if (argument == "--call-log") {
            options.callLog = next;
        } else if (argument == "--long-names") {
            options.longNames = std::atoi(next.c_str());
        } else if (argument == "--same-names") {
            options.sameNames = next;
        } else if (argument == "--close-window-after-reads") {
            options.closeWindowAfterReads = std::atoi(next.c_str());
        } else if (argument == "--close-delay-ms") {
            options.closeDelayMs = std::atoi(next.c_str());
        } else if (argument == "--stall-after-close-ms") {
            options.stallAfterCloseMs = std::atoi(next.c_str());
        } else if (argument == "--stall-after-select-ms") {
            options.stallAfterSelectMs = std::atoi(next.c_str());
        } else if (argument == "--slow-children-after-press-ms") {
            options.slowChildrenAfterPressMs = std::atoi(next.c_str());
        } else if (argument == "--name-delay-ms") {
            options.nameDelayMs = std::atoi(next.c_str());
        } else if (argument == "--read-log") {
            options.readLog = next;
        } else if (argument == "--class") {
            options.windowClass = next;
        } else if (argument == "--tab-actions") {
            for (std::size_t start = 0; start <= next.size();) {
                const std::size_t comma = std::min(next.find(',', start), next.size());
                options.tabActions.push_back(next.substr(start, comma - start));
                start = comma + 1;
            }
        }
    }
    buildTree();

    x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x) != 0) {
        std::fprintf(stderr, "tab strip: no X server\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    window = xcb_generate_id(x);
    const std::uint32_t background = screen->white_pixel;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 800, 500, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
    const std::string program = !options.windowClass.empty() ? options.windowClass : [&] {
        const std::string path = argv[0];
        return path.substr(path.rfind('/') + 1);
    }();
    const std::string wmClass = program + '\0' + program + '\0';
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    xcb_intern_atom_reply_t* pidAtom =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, 11, "_NET_WM_PID"), nullptr);
    const auto pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    std::free(pidAtom);
    showTitle();
    xcb_map_window(x, window);
    xcb_flush(x);

    const std::string address = busAddress();
    DBusConnection* bus = address.empty() ? nullptr : dbus_connection_open_private(address.c_str(), nullptr);
    if (bus == nullptr || !dbus_bus_register(bus, nullptr)) {
        std::fprintf(stderr, "tab strip: no accessibility bus\n");
        return 1;
    }
    uniqueName = dbus_bus_get_unique_name(bus);
    const DBusObjectPathVTable table{nullptr, handle, nullptr, nullptr, nullptr, nullptr};
    dbus_connection_register_fallback(bus, "/org/a11y/atspi/accessible", &table, nullptr);
    // Joins the desktop's list of applications, as a toolkit's bridge does.
    DBusMessage* embed =
        dbus_message_new_method_call("org.a11y.atspi.Registry", rootPath, "org.a11y.atspi.Socket", "Embed");
    DBusMessageIter iter;
    dbus_message_iter_init_append(embed, &iter);
    appendReference(&iter, uniqueName, rootPath);
    DBusMessage* embedded = dbus_connection_send_with_reply_and_block(bus, embed, 30'000, nullptr);
    dbus_message_unref(embed);
    if (embedded == nullptr) {
        std::fprintf(stderr, "tab strip: the registry did not take the application\n");
        return 1;
    }
    dbus_message_unref(embedded);
    while (dbus_connection_read_write_dispatch(bus, -1)) {
    }
    return 0;
}
