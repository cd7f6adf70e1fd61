#include "AccessibilityBus.hpp"
#include "Compositor.hpp"
#include "EventLoopWait.hpp"
#include "KorvaneEnvironment.hpp"
#include "Screenshots.hpp"
#include "TestClient.hpp"
#include "X11Test.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace korvane {
namespace {

using test::runCommand;
using test::X11Test;

constexpr const char* xtermEntry = "/usr/share/applications/debian-xterm.desktop";

// The default style's numbers the placement checks rest on: icons of 44 points 6 apart, the
// bar padded by 14 along and 8 across, 6 more for the running dots.
constexpr int iconSize = 44;
constexpr int iconSpacing = 6;
constexpr int endPadding = 14;
constexpr int crossPadding = 8;
constexpr int barThickness = iconSize + 6 + 2 * crossPadding;
// Points between an edge-pinned dock and its edge.
constexpr int edgeMargin = 8;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// A top-level client window as the window manager lists it.
struct ClientWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    std::vector<xcb_atom_t> types;
    std::vector<xcb_atom_t> states;
    std::optional<std::uint32_t> desktop;
    // Root coordinates.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
    std::vector<xcb_rectangle_t> inputShape;
};

// The middles of the first two tiles of a bottom dock in the default style whose first item is a
// stack and whose second is a shelf (2.2 icons long), in root coordinates.
QPoint stackTile(const ClientWindow& dock) {
    const int rowY = dock.y + dock.height - barThickness + crossPadding +
                     (barThickness - 2 * crossPadding - iconSize) / 2 + iconSize / 2;
    return {dock.x + endPadding + iconSize / 2, rowY};
}

QPoint shelfTile(const ClientWindow& dock) {
    return {dock.x + endPadding + iconSize + iconSpacing + iconSize * 11 / 10, stackTile(dock).y()};
}

// The window among `docks` that lies furthest along `key` (the left-most dock: key = -x).
ClientWindow furthest(const std::vector<ClientWindow>& docks,
                      const std::function<int(const ClientWindow&)>& key) {
    return *std::max_element(docks.begin(), docks.end(),
                             [&](const ClientWindow& a, const ClientWindow& b) { return key(a) < key(b); });
}

// Holds the X server for this connection alone while it lives.
class ServerGrab {
public:
    explicit ServerGrab(xcb_connection_t* c) : c_(c) { xcb_grab_server(c_); }
    ~ServerGrab() {
        xcb_ungrab_server(c_);
        xcb_flush(c_);
    }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    xcb_connection_t* c_;
};

// Reads the X server as another client does.
class XReader {
public:
    XReader()
        : c_(xcb_connect(nullptr, nullptr)), root_(xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root) {}
    ~XReader() { xcb_disconnect(c_); }

    xcb_atom_t atom(const std::string& name) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    std::vector<std::uint32_t> cardinals(xcb_window_t window, const std::string& property, xcb_atom_t type) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, atom(property), type, 0, 1024), nullptr));
        if (!reply || reply->format != 32) {
            return {};
        }
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return {values, values + xcb_get_property_value_length(reply.get()) / 4};
    }

    std::vector<ClientWindow> docks() {
        std::vector<ClientWindow> found;
        const xcb_atom_t dockType = atom("_NET_WM_WINDOW_TYPE_DOCK");
        // Read as one picture of the server: a window manager frames a window in steps (the frame
        // made at the origin, the window moved in, the frame placed, then mapped), and reads
        // between them would find the window at the origin and, a moment later, viewable.
        const ServerGrab grab(c_);
        for (const std::uint32_t id : cardinals(root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            ClientWindow window;
            window.id = id;
            window.types = cardinals(id, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
            if (std::find(window.types.begin(), window.types.end(), dockType) == window.types.end()) {
                continue;
            }
            window.states = cardinals(id, "_NET_WM_STATE", XCB_ATOM_ATOM);
            if (const auto desktop = cardinals(id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL); !desktop.empty()) {
                window.desktop = desktop.front();
            }
            Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(c_, xcb_get_geometry(c_, id), nullptr));
            Reply<xcb_translate_coordinates_reply_t> origin(
                xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, id, root_, 0, 0), nullptr));
            if (!geometry || !origin) {
                continue;
            }
            window.x = origin->dst_x;
            window.y = origin->dst_y;
            window.width = geometry->width;
            window.height = geometry->height;
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, id), nullptr));
            window.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            Reply<xcb_shape_get_rectangles_reply_t> shape(xcb_shape_get_rectangles_reply(
                c_, xcb_shape_get_rectangles(c_, id, XCB_SHAPE_SK_INPUT), nullptr));
            if (shape) {
                const auto* rectangles = xcb_shape_get_rectangles_rectangles(shape.get());
                window.inputShape.assign(
                    rectangles, rectangles + xcb_shape_get_rectangles_rectangles_length(shape.get()));
            }
            found.push_back(window);
        }
        return found;
    }

    bool has(const std::vector<xcb_atom_t>& atoms, const std::string& name) {
        return std::find(atoms.begin(), atoms.end(), atom(name)) != atoms.end();
    }

    struct Popup {
        xcb_window_t id = XCB_WINDOW_NONE;
        // Root coordinates.
        QRect frame;
    };

    // Mapped override-redirect windows (tooltips, popups), in root coordinates.
    std::vector<QRect> popups() {
        std::vector<QRect> found;
        for (const Popup& popup : popupWindows()) {
            found.push_back(popup.frame);
        }
        return found;
    }

    std::vector<Popup> popupWindows() {
        std::vector<Popup> found;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
        if (!tree) {
            return found;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr));
            Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(c_, xcb_get_geometry(c_, children[i]), nullptr));
            if (attributes && geometry && attributes->override_redirect &&
                attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
                found.push_back(
                    {children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height)});
            }
        }
        return found;
    }

    // The tooltip popups shown: one line of text high, on the screen (Qt keeps a helper window off
    // it).
    std::vector<QRect> tooltipPopups() {
        std::vector<QRect> found;
        for (const Popup& popup : tooltipWindows()) {
            found.push_back(popup.frame);
        }
        return found;
    }

    std::vector<Popup> tooltipWindows() {
        std::vector<Popup> found;
        for (const Popup& popup : popupWindows()) {
            if (popup.frame.left() >= 0 && popup.frame.top() >= 0 && popup.frame.height() <= 60) {
                found.push_back(popup);
            }
        }
        return found;
    }

    // What the screen shows in one line: the popups and docks with their frames, and the pointer
    // with the window it is in.
    std::string screenState() {
        const auto frame = [](xcb_window_t id, const QRect& r) {
            return " " + std::to_string(id) + "@" + std::to_string(r.x()) + "," + std::to_string(r.y()) +
                   "+" + std::to_string(r.width()) + "x" + std::to_string(r.height());
        };
        std::string state = "popups";
        for (const Popup& popup : popupWindows()) {
            state += frame(popup.id, popup.frame);
        }
        state += "; docks";
        for (const ClientWindow& dock : docks()) {
            state += frame(dock.id, QRect(dock.x, dock.y, dock.width, dock.height));
        }
        Reply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr));
        if (pointer) {
            state += "; pointer " + std::to_string(pointer->root_x) + "," + std::to_string(pointer->root_y) +
                     " in " + std::to_string(pointer->child);
        }
        return state;
    }

    // The screen's states while a test waits, each as it first showed, for a failure to tell.
    class Trace {
    public:
        explicit Trace(XReader& x) : x_(x) { clock_.start(); }
        void note() {
            std::string state = x_.screenState();
            if (state != last_) {
                text_ += "\n  " + std::to_string(clock_.elapsed()) + " ms: " + state;
                last_ = std::move(state);
            }
        }
        const std::string& text() const { return text_; }

    private:
        XReader& x_;
        QElapsedTimer clock_;
        std::string last_;
        std::string text_;
    };

    // The one tooltip shown, as the wait saw it (read again, it may already be gone); nullopt when
    // none came. `trace`, when given, notes what the screen showed meanwhile.
    std::optional<Popup> waitForOneTooltip(Trace* trace = nullptr) {
        std::vector<Popup> tooltips;
        if (!test::waitUntil([&] {
                if (trace != nullptr) {
                    trace->note();
                }
                tooltips = tooltipWindows();
                return tooltips.size() == 1;
            })) {
            return std::nullopt;
        }
        return tooltips.front();
    }

    // Where `window` takes the pointer: the rectangles of its input shape.
    std::vector<xcb_rectangle_t> inputShape(xcb_window_t window) {
        Reply<xcb_shape_get_rectangles_reply_t> shape(xcb_shape_get_rectangles_reply(
            c_, xcb_shape_get_rectangles(c_, window, XCB_SHAPE_SK_INPUT), nullptr));
        if (!shape) {
            return {};
        }
        const auto* rectangles = xcb_shape_get_rectangles_rectangles(shape.get());
        return {rectangles, rectangles + xcb_shape_get_rectangles_rectangles_length(shape.get())};
    }

    std::uint32_t currentDesktop() {
        const auto values = cardinals(root_, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
        return values.empty() ? 0 : values.front();
    }

    xcb_window_t root() const { return root_; }

    // Writes a root property as any client may, and waits until the server has it.
    void setRootCardinal(const std::string& property, std::uint32_t value) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom(property), XCB_ATOM_CARDINAL, 32, 1,
                            &value);
        sync();
    }

    // What the screen shows where `window` lies.
    QImage grab(const ClientWindow& window) {
        Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(window.x),
                          static_cast<std::int16_t>(window.y), static_cast<std::uint16_t>(window.width),
                          static_cast<std::uint16_t>(window.height), ~0U),
            nullptr));
        if (!reply || reply->depth != 24) {
            return {};
        }
        return QImage(xcb_get_image_data(reply.get()), window.width, window.height, QImage::Format_RGB32)
            .copy();
    }

    // The managed windows, bottom to top.
    std::vector<std::uint32_t> stacking() {
        return cardinals(root_, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    }

    // From now on counts the ConfigureNotify events `window` gets: the window manager answers
    // every restack or move asked of it with one.
    void watchConfigures(xcb_window_t window) {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
        sync();
    }

    int configures(xcb_window_t window) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if ((event->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY && configure->window == window) {
                ++configures_;
                lastConfigure_ = std::to_string(configure->x) + "," + std::to_string(configure->y) + " " +
                                 std::to_string(configure->width) + "×" + std::to_string(configure->height) +
                                 ((event->response_type & 0x80) != 0 ? " from the window manager" : "");
                configured_.emplace_back(configure->x, configure->y, configure->width, configure->height);
            }
            std::free(event);
        }
        return configures_;
    }

    const std::string& lastConfigure() const { return lastConfigure_; }

    // Holds the server for this reader's reads alone while the result lives.
    ServerGrab hold() { return ServerGrab(c_); }

    // Where `window` lies in root coordinates.
    QRect rootFrame(xcb_window_t window) {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
        Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr));
        return geometry && origin ? QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)
                                  : QRect();
    }

    // Every place and size `window` was configured to since `watchConfigures()`, in order.
    std::vector<QRect> configuredFrames(xcb_window_t window) {
        configures(window);
        return configured_;
    }

    // Whether `window` was configured as `matches` has it since `watchConfigures()`: to a size, or
    // to a place the window manager tells a framed window in root coordinates.
    bool wasConfigured(xcb_window_t window, const std::function<bool(const QRect&)>& matches) {
        configures(window);
        return std::any_of(configured_.begin(), configured_.end(), matches);
    }

    // Asks `window`'s client to close it, as a session tool or a window manager's close button
    // does (WM_DELETE_WINDOW), and waits until the server has sent it.
    void askToClose(xcb_window_t window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        sync();
    }

    // Waits until `window` has had no ConfigureNotify for a second.
    void waitForNoConfigures(xcb_window_t window) {
        for (int seen = configures(window);
             test::waitUntil([&] { return configures(window) != seen; }, std::chrono::seconds(1));) {
            seen = configures(window);
        }
    }

    // Destroys a window of another client, as any client may.
    void destroyWindow(xcb_window_t window) {
        xcb_destroy_window(c_, window);
        sync();
    }

    // Unmaps a window of another client, as any client may, and waits until the server has.
    void unmapWindow(xcb_window_t window) {
        xcb_unmap_window(c_, window);
        sync();
    }

    bool isViewable(xcb_window_t window) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // The window's parent: the root for a window no window manager has framed.
    xcb_window_t parent(xcb_window_t window) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
        return tree ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_;
    xcb_window_t root_;
    int configures_ = 0;
    std::string lastConfigure_;
    std::vector<QRect> configured_;
};

std::string item(const std::string& id, const std::string& bundleURL) {
    return R"({"id": ")" + id + R"(", "kind": {"app": {"bundleURL": ")" + bundleURL +
           R"("}}, "badgeCount": 0, "children": []})";
}

// A dock record as the settings would save it, with only the keys that differ from the defaults.
// It stays over full-screen windows: until the host knows the front application, every screen
// reads as full screen.
std::string dockRecord(const std::string& id, const std::string& name, const std::string& edge,
                       bool allSpaces, const std::vector<std::string>& items, bool floating = false) {
    std::string list;
    for (const auto& entry : items) {
        list += (list.empty() ? "" : ", ") + entry;
    }
    return R"({"id": ")" + id + R"(", "name": ")" + name +
           R"(", "frame": {"x": 0, "y": 0, "width": 400, "height": 72}, "dockEdge": ")" + edge +
           R"(", "behavior": {"fullScreenVisibility": "alwaysVisible"}, "showOnAllSpaces": )" +
           (allSpaces ? "true" : "false") + R"(, "isFloating": )" + (floating ? "true" : "false") +
           R"(, "showUnpinnedRunningApps": false, "items": [)" + list + "]}";
}

class QtDockPanelTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xterm", "xwininfo", "xdotool", "import"}));
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(QDir().mkpath(docksFolder()));
    }

    void TearDown() override {
        for (QProcess* process : {&korvane_, &xterm_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
        // The next test of this program needs its window manager, whatever this one did to it.
        std::string whyNot;
        EXPECT_TRUE(test::currentXSession()->restartWindowManager(whyNot)) << whyNot;
    }

    QString docksFolder() const { return home_.filePath("data/Korvane/docks"); }
    QImage screenshot(const QString& name) const { return test::screenshotOfScreen(home_.path(), name); }

    void writeDock(const std::string& id, const std::string& record) {
        QFile file(docksFolder() + "/" + QString::fromStdString(id) + ".json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(record.data(), static_cast<qint64>(record.size()));
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = test::korvaneEnvironment(home_, "xcb");
        if (withoutSystemIcons_) {
            environment.insert("XDG_DATA_DIRS", home_.filePath("no-system-data"));
        }
        return environment;
    }

    // Starts korvane and waits until it shows `count` dock windows.
    std::vector<ClientWindow> startKorvane(std::size_t count) {
        EXPECT_TRUE(test::completeOnboarding(home_));
        korvane_.setProcessEnvironment(environment());
        test::forwardLog(korvane_, log_);
        korvane_.start(KORVANE_EXECUTABLE, {});
        std::vector<ClientWindow> docks;
        test::waitUntil([&] {
            docks = x_.docks();
            return docks.size() >= count &&
                   std::all_of(docks.begin(), docks.end(),
                               [](const ClientWindow& w) { return !w.inputShape.empty(); });
        });
        return docks;
    }

    // Korvane with one bottom dock of every desktop holding the xterm's entry: the dock's window,
    // or none when it never showed.
    ClientWindow startWithXtermDock() {
        const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
        writeDock(id, dockRecord(id, "Work", "bottom", true,
                                 {item("11111111-1111-4111-8111-111111111111",
                                       std::string("file://") + xtermEntry)}));
        const auto docks = startKorvane(1);
        EXPECT_EQ(docks.size(), 1U);
        return docks.size() == 1 ? docks.front() : ClientWindow{};
    }

    // An xterm the launcher started from its desktop entry, as a desktop's launcher records it.
    // `iconic`: minimized from the start, so it takes the focus from no one.
    void startXterm(bool iconic = false) {
        xterm_.setProcessEnvironment(environment());
        xterm_.start("sh", {"-c", QString("GIO_LAUNCHED_DESKTOP_FILE=%1 GIO_LAUNCHED_DESKTOP_FILE_PID=$$ "
                                          "exec xterm %2 -geometry 40x10+300+100")
                                      .arg(xtermEntry, iconic ? "-iconic" : "")});
        ASSERT_TRUE(xterm_.waitForStarted());
        ASSERT_TRUE(test::waitUntil([&] {
            QProcess probe;
            probe.start("xwininfo", {"-root", "-tree"});
            probe.waitForFinished();
            return probe.readAllStandardOutput().contains("xterm");
        })) << xtermState();
    }

    // Whether the xterm still runs, or how it ended and what it said.
    std::string xtermState() {
        if (xterm_.state() != QProcess::NotRunning) {
            return "the xterm runs";
        }
        return "the xterm exited with " + std::to_string(xterm_.exitCode()) + ": " +
               xterm_.readAllStandardError().toStdString();
    }

    // How many times korvane has logged `message` so far. It logs to standard error where no
    // journal runs, as on the test machines; where one runs, the journal has its log.
    int logged(const std::string& message) {
        std::string log = log_;
        if (QFile::exists("/run/systemd/journal/socket")) {
            log += runCommand({"journalctl", "--output=cat", "_PID=" + std::to_string(korvane_.processId())});
        }
        int count = 0;
        for (auto at = log.find(message); at != std::string::npos; at = log.find(message, at + 1)) {
            ++count;
        }
        return count;
    }

    // Expects the dock window `isTheWindow` picks to be managed and on screen again as `original`
    // was: a dock of every desktop at its place, shaped to its bar and drawn, shown in the
    // screenshot `name`.
    void expectShownAgain(const char* name, const ClientWindow& original,
                          const std::function<bool(const ClientWindow&)>& isTheWindow);
    // Expects the bottom dock's bar to show in the screenshot `name`, over the desktop above it.
    void expectBarDrawn(const char* name, const ClientWindow& dock);

    QTemporaryDir home_;
    // Whether korvane starts without the system's icon themes: its symbols are then drawn as their
    // stand-ins from the first picture on, with no theme icon arriving later to change it.
    bool withoutSystemIcons_ = false;
    QProcess korvane_;
    std::string log_;
    QProcess xterm_;
    XReader x_;
};

TEST_F(QtDockPanelTest, docksAreDockWindowsOnTheirDesktopAtTheirEdgeTakingInputOverTheirContent) {
    const std::string bottomID = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    const std::string leftID = "0E7E4C8B-2B9A-4E3F-9C1D-7A5B3C2D1E0F";
    writeDock(bottomID,
              dockRecord(bottomID, "Work", "bottom", true,
                         {item("11111111-1111-4111-8111-111111111111", std::string("file://") + xtermEntry),
                          item("22222222-2222-4222-8222-222222222222", "file:///usr/bin/true")}));
    writeDock(leftID, dockRecord(leftID, "Side", "left", false,
                                 {item("33333333-3333-4333-8333-333333333333",
                                       std::string("file://") + xtermEntry)}));

    const auto docks = startKorvane(2);
    ASSERT_EQ(docks.size(), 2U);
    const auto bottom =
        std::find_if(docks.begin(), docks.end(), [](const ClientWindow& w) { return w.width > w.height; });
    const auto left =
        std::find_if(docks.begin(), docks.end(), [](const ClientWindow& w) { return w.height > w.width; });
    ASSERT_NE(bottom, docks.end());
    ASSERT_NE(left, docks.end());

    for (const auto& dock : docks) {
        EXPECT_TRUE(x_.has(dock.states, "_NET_WM_STATE_SKIP_TASKBAR"));
        EXPECT_TRUE(x_.has(dock.states, "_NET_WM_STATE_SKIP_PAGER"));
        EXPECT_TRUE(x_.has(dock.states, "_NET_WM_STATE_ABOVE"));
    }
    EXPECT_EQ(bottom->desktop, 0xFFFFFFFFU) << "on every desktop";
    EXPECT_EQ(left->desktop, x_.currentDesktop()) << "on the current desktop only";

    // Two icons: the bar is as long as they are; the room above it is for magnified icons.
    const int bottomBarWidth = 2 * endPadding + 2 * iconSize + iconSpacing;
    EXPECT_EQ(bottom->width, bottomBarWidth);
    EXPECT_NEAR(bottom->x + bottom->width / 2, 1920 / 2, 1);
    EXPECT_NEAR(bottom->y + bottom->height, 1080 - edgeMargin, 1);
    EXPECT_NEAR(left->x, edgeMargin, 1);
    EXPECT_NEAR(left->y + left->height / 2, 1080 / 2, 1);

    // Input over the whole content: the bar and the room beside it where magnified icons grow,
    // which together fill a window of the default style.
    EXPECT_LT(barThickness, left->width);
    for (const ClientWindow* dock : {&*bottom, &*left}) {
        ASSERT_EQ(dock->inputShape.size(), 1U);
        EXPECT_EQ(dock->inputShape[0].x, 0);
        EXPECT_EQ(dock->inputShape[0].y, 0);
        EXPECT_EQ(dock->inputShape[0].width, dock->width);
        EXPECT_EQ(dock->inputShape[0].height, dock->height);
    }
}

// Whether two colours differ by more than `tolerance` in some channel.
bool differ(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
           std::abs(qBlue(a) - qBlue(b)) > tolerance;
}

TEST_F(QtDockPanelTest, aDockDrawsItsBarItsIconsAndTheRunningDot) {
    startXterm();
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(id,
              dockRecord(id, "Work", "bottom", true,
                         {item("11111111-1111-4111-8111-111111111111", std::string("file://") + xtermEntry),
                          item("22222222-2222-4222-8222-222222222222", "file:///usr/bin/true")}));
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow& dock = docks.front();
    const int barTop = dock.y + dock.height - barThickness;
    const int iconLeft = dock.x + endPadding;
    const int iconTop = barTop + crossPadding;
    const int dotY = iconTop + iconSize + 3 + 1;
    // No compositor runs here: the bar is filled opaque in the window colour of the style.
    const auto barColour = [&](const QImage& shot) {
        return shot.pixel(dock.x + dock.width / 2, dock.y + dock.height - crossPadding / 2);
    };
    // What the first icon draws other than the bar inside its square.
    const auto iconPixels = [&](const QImage& shot) {
        int drawn = 0;
        for (int y = iconTop; y < iconTop + iconSize; ++y) {
            for (int x = iconLeft; x < iconLeft + iconSize; ++x) {
                drawn += differ(shot.pixel(x, y), barColour(shot), 40) ? 1 : 0;
            }
        }
        return drawn;
    };
    const auto dotUnder = [&](const QImage& shot, int item) {
        return differ(shot.pixel(iconLeft + item * (iconSize + iconSpacing) + iconSize / 2, dotY),
                      barColour(shot), 40);
    };
    // Drawn once the window is mapped, its icons are read and the xterm is seen running.
    const QImage shot = test::screenshotOfScreenShowing(home_.path(), "dock.png", [&](const QImage& image) {
        return qGray(barColour(image)) > 180 && iconPixels(image) > iconSize * iconSize / 10 &&
               dotUnder(image, 0);
    });
    ASSERT_FALSE(shot.isNull());

    const QRgb desktop = shot.pixel(dock.x + dock.width / 2, dock.y - 20);
    EXPECT_TRUE(differ(barColour(shot), desktop, 30)) << "the bar is drawn over the desktop";
    EXPECT_GT(qGray(barColour(shot)), 180) << "a light bar under the light default theme";
    EXPECT_GT(iconPixels(shot), iconSize * iconSize / 10) << "an icon is drawn";
    // The running dot under the xterm's entry, and none under the other item.
    EXPECT_TRUE(dotUnder(shot, 0)) << "a running dot under the running xterm";
    EXPECT_FALSE(dotUnder(shot, 1)) << "no dot under an application that does not run";
}

// Runs xdotool with these arguments and waits for it.
void xdotool(const QStringList& arguments) {
    QProcess::execute("xdotool", arguments);
}

TEST_F(QtDockPanelTest, aFloatingDockFollowsThePointerDraggingItAndKeepsThePlace) {
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(id, dockRecord(id, "Float", "bottom", true,
                             {item("11111111-1111-4111-8111-111111111111", "file:///usr/bin/true")}, true));
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow start = docks.front();

    // Pressed on the bar's end padding, away from the item, then dragged up and to the left.
    xdotool(
        {"mousemove", QString::number(start.x + 4), QString::number(start.y + start.height - crossPadding)});
    xdotool({"mousedown", "1"});
    for (int step = 0; step < 10; ++step) {
        xdotool({"mousemove_relative", "--", "-20", "-15"});
    }
    xdotool({"mouseup", "1"});

    ClientWindow moved;
    EXPECT_TRUE(test::waitUntil([&] {
        const auto now = x_.docks();
        moved = now.empty() ? ClientWindow{} : now.front();
        return moved.x == start.x - 200 && moved.y == start.y - 150;
    })) << "at "
        << moved.x << "," << moved.y << " from " << start.x << "," << start.y;
    // The place is written back into the dock's record.
    QFile record(docksFolder() + "/" + QString::fromStdString(id) + ".json");
    EXPECT_TRUE(test::waitUntil([&] {
        record.open(QIODevice::ReadOnly);
        const bool written = record.readAll().contains("floatingAnchor");
        record.close();
        return written;
    }));
}

} // namespace
} // namespace korvane

namespace korvane {
namespace {

std::string widgetItem(const std::string& id, const std::string& widget, const std::string& children = "") {
    return R"({"id": ")" + id + R"(", "kind": {"widget": {"_0": )" + widget +
           R"(}}, "badgeCount": 0, "children": [)" + children + "]}";
}

std::string stagedFile(const std::string& id, const QString& path) {
    return R"({"id": ")" + id + R"(", "kind": {"file": {"url": "file://)" + path.toStdString() +
           R"("}}, "badgeCount": 0, "children": []})";
}

TEST_F(QtDockPanelTest, aDockWithAClockAShelfAndAPetDrawsEachWidgetOnItsTile) {
    std::string files;
    for (const char* name : {"notes.txt", "plan.txt", "todo.txt", "list.txt"}) {
        const QString path = home_.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("staged");
        files += (files.empty() ? "" : ", ") +
                 stagedFile(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(), path);
    }
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(id,
              dockRecord(
                  id, "Widgets", "bottom", true,
                  {widgetItem(
                       "11111111-1111-4111-8111-111111111111",
                       R"({"clock": {"_0": {"format": "digital24", "showsSeconds": true, "showsDate": true, )"
                       R"("timeZoneIdentifier": "UTC"}}})"),
                   widgetItem("22222222-2222-4222-8222-222222222222", R"({"shelf": {}})", files),
                   widgetItem("33333333-3333-4333-8333-333333333333",
                              R"({"pet": {"_0": {"species": "cat", "name": "Pimlo"}}})")}));
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow& dock = docks.front();

    // Tiles along the bar, each as long as its widget's span in icon cells (the clock with seconds
    // 2, the shelf 2.2, the pet 1.2), one icon high and centred across the bar's inner room.
    const double spans[] = {2.0, 2.2, 1.2};
    double spanSum = 0;
    for (const double span : spans) {
        spanSum += span;
    }
    EXPECT_NEAR(dock.width, 2 * endPadding + spanSum * iconSize + 2 * iconSpacing, 1);
    const int tileTop =
        dock.y + dock.height - barThickness + crossPadding + (barThickness - 2 * crossPadding - iconSize) / 2;

    // Whether each tile draws its content: the faint tile plate alone stays within the tolerance of
    // the bar's own colour (on its end padding beside the first tile); text, faces and icons do not.
    const auto drawnTiles = [&](const QImage& shot) {
        const QRgb bar = shot.pixel(dock.x + endPadding / 2, tileTop + iconSize / 2);
        std::vector<bool> drawnTile;
        double left = dock.x + endPadding;
        for (const double span : spans) {
            const double width = span * iconSize;
            // Inside the tile, away from its faint outline.
            const QRect area(static_cast<int>(left) + 3, tileTop + 3, static_cast<int>(width) - 6,
                             iconSize - 6);
            int drawn = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    drawn += differ(shot.pixel(x, y), bar, 40) ? 1 : 0;
                }
            }
            drawnTile.push_back(drawn > area.width() * area.height() / 100);
            left += width + iconSpacing;
        }
        return drawnTile;
    };
    // Drawn once the window is mapped and the icons are read.
    const QImage shot =
        test::screenshotOfScreenShowing(home_.path(), "widgets-dock.png", [&](const QImage& image) {
            return drawnTiles(image) == std::vector<bool>{true, true, true};
        });
    ASSERT_FALSE(shot.isNull());
    const auto drawn = drawnTiles(shot);
    const char* names[] = {"clock", "shelf", "pet"};
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_TRUE(drawn[i]) << "the " << names[i] << " draws its content";
    }
}

std::string describe(const std::vector<test::AccessibilityBus::Element>& tree) {
    std::string text;
    for (const auto& element : tree) {
        text += std::string(static_cast<std::size_t>(element.depth) * 2, ' ') + element.role + " \"" +
                element.name + "\"\n";
    }
    return text;
}

TEST_F(QtDockPanelTest, assistiveTechnologiesReadEachCellTheClockTheEmptyStateAndTheCollapseButton) {
    std::string whyNot;
    const auto bus = test::AccessibilityBus::start(home_, whyNot);
    ASSERT_TRUE(bus) << whyNot;
    const std::string work = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    std::string terminal = item("11111111-1111-4111-8111-111111111111", "file:///usr/bin/true");
    terminal.insert(1, R"("displayName": "Terminal", )");
    writeDock(work, dockRecord(work, "Work", "bottom", true,
                               {terminal, widgetItem("22222222-2222-4222-8222-222222222222",
                                                     R"({"clock": {"_0": {"format": "digital24", )"
                                                     R"("showsSeconds": false, "showsDate": false}}})")}));
    const std::string side = "0E7E4C8B-2B9A-4E3F-9C1D-7A5B3C2D1E0F";
    writeDock(side, dockRecord(side, "Side", "left", true, {}));
    const std::string tools = "5A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
    std::string collapsed =
        dockRecord(tools, "Tools", "right", true,
                   {item("33333333-3333-4333-8333-333333333333", "file:///usr/bin/true")});
    const std::string plain = R"("behavior": {"fullScreenVisibility": "alwaysVisible"})";
    collapsed.replace(collapsed.find(plain), plain.size(),
                      R"("behavior": {"fullScreenVisibility": "alwaysVisible", "collapseMode": "collapsed", )"
                      R"("expandTrigger": "click"})");
    writeDock(tools, collapsed);

    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    ASSERT_EQ(startKorvane(3).size(), 3U);
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");

    std::vector<test::AccessibilityBus::Element> tree;
    const auto has = [&](const std::string& role, const std::string& name) {
        return std::any_of(tree.begin(), tree.end(), [&](const test::AccessibilityBus::Element& element) {
            return element.role == role && element.name == name;
        });
    };
    const auto clockButton = [&] {
        return std::any_of(tree.begin(), tree.end(), [](const test::AccessibilityBus::Element& element) {
            return element.role == "push button" && element.name.find(':') != std::string::npos;
        });
    };
    const bool complete = test::waitUntil([&] {
        tree = bus->tree(static_cast<pid_t>(korvane_.processId()));
        return has("push button", "Terminal") && has("push button", "Tools, collapsed. Click to expand.") &&
               has("panel", "Empty dock. Drop apps here.") && clockButton();
    });
    EXPECT_TRUE(complete) << describe(tree);
    EXPECT_TRUE(has("push button", "Terminal")) << "a cell is a button named by its item's label";
    EXPECT_TRUE(has("push button", "Tools, collapsed. Click to expand.")) << "the collapsed dock's button";
    EXPECT_TRUE(has("panel", "Empty dock. Drop apps here.")) << "the empty dock says so";
    EXPECT_TRUE(clockButton()) << "the clock is a button named by the time";
    EXPECT_TRUE(has("panel", "Clock")) << "the widget's host is named by the widget";
}

TEST_F(QtDockPanelTest, anEmptyVerticalDockKeepsItsSizeAndDrawsItsEmptyStateInsideTheBar) {
    const std::string id = "0E7E4C8B-2B9A-4E3F-9C1D-7A5B3C2D1E0F";
    writeDock(id, dockRecord(id, "Side", "left", true, {}));
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow& dock = docks.front();
    EXPECT_EQ(dock.width, 74);
    EXPECT_NEAR(dock.height, 85, 1); // a cell is not a whole number of pixels long
    // The text wraps under the symbol inside the bar: its lines leave marks in the bar's lower
    // half, and on both sides of its middle.
    const int barLeft = dock.x;
    const auto marks = [&](const QImage& shot) {
        const QRgb bar = shot.pixel(barLeft + 3, dock.y + dock.height / 2);
        std::pair<int, int> found{0, 0};
        for (int y = dock.y + dock.height / 2; y < dock.y + dock.height - crossPadding; ++y) {
            for (int x = barLeft + 2; x < barLeft + barThickness - 2; ++x) {
                if (differ(shot.pixel(x, y), bar, 60)) {
                    (x < barLeft + barThickness / 2 ? found.first : found.second) += 1;
                }
            }
        }
        return found;
    };
    const QImage shot =
        test::screenshotOfScreenShowing(home_.path(), "empty-vertical-dock.png", [&](const QImage& image) {
            const auto [left, right] = marks(image);
            return left > 10 && right > 10;
        });
    ASSERT_FALSE(shot.isNull());
    const auto [left, right] = marks(shot);
    EXPECT_GT(left, 10) << "text left of the middle";
    EXPECT_GT(right, 10) << "text right of the middle";
}

} // namespace
} // namespace korvane

namespace korvane {
namespace {

// The resident memory of a process in kB, 0 when it cannot be read.
long residentKilobytes(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toLong();
        }
    }
    return 0;
}

TEST_F(QtDockPanelTest, aHugeDesktopCountFromAnotherClientIsTakenAtItsBound) {
    const std::uint32_t desktops =
        x_.cardinals(x_.root(), "_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL).front();
    // Set before the start, a count of 2^32 - 1 made korvane run out of memory at every start.
    x_.setRootCardinal("_NET_NUMBER_OF_DESKTOPS", 0xFFFFFFFF);
    // The pictures below are compared whole: a theme's symbol read after the first would tell apart
    // two pictures of one count.
    withoutSystemIcons_ = true;
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(id,
              dockRecord(id, "Spaces", "bottom", true,
                         {widgetItem("11111111-1111-4111-8111-111111111111", R"({"spaceIndicator": {}})")}));
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow& dock = docks.front();

    // What the dock shows once it stopped changing: the same picture for a quarter of a second,
    // longer than a frame of any animation takes. A window korvane has not painted yet is one
    // colour, and stays so for long on a loaded machine: that is no picture of the dock.
    const auto painted = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != image.pixel(0, 0)) {
                    return true;
                }
            }
        }
        return false;
    };
    const auto settled = [&](const QImage& unlike) {
        QImage shown;
        QElapsedTimer unchanged;
        test::waitUntil([&] {
            const QImage image = x_.grab(dock);
            if (image != shown || image == unlike || !painted(image)) {
                shown = image;
                unchanged.start();
            }
            return image != unlike && painted(image) && unchanged.elapsed() >= 250;
        });
        return shown;
    };
    const auto showing = [&](std::uint32_t count, const QImage& unlike) {
        x_.setRootCardinal("_NET_NUMBER_OF_DESKTOPS", count);
        return settled(unlike);
    };
    // The Space indicator reads each count anew, and a huge one as the bound: the dock is drawn
    // anew each time and korvane answers the next change as before.
    const QImage atStart = settled({});
    const QImage two = showing(2, atStart);
    const QImage three = showing(3, two);
    const QImage million = showing(1'000'000, three);
    EXPECT_NE(million, three) << "the dock repaints for a million desktops";
    EXPECT_EQ(million, atStart) << "a million desktops read as many as 2^32 - 1: the bound";
    x_.setRootCardinal("_NET_NUMBER_OF_DESKTOPS", 2);
    EXPECT_TRUE(test::waitUntil([&] { return x_.grab(dock) == two; })) << "back to two desktops";
    x_.setRootCardinal("_NET_NUMBER_OF_DESKTOPS", 0xFFFFFFFF);
    EXPECT_TRUE(test::waitUntil([&] { return x_.grab(dock) == million; })) << "2^32 - 1 after the start";
    ASSERT_EQ(korvane_.state(), QProcess::Running);
    // One Space entry for each of a million desktops took 1.5 GB; the host with this dock takes
    // some 40 MB, and a bounded count adds nothing worth measuring.
    EXPECT_LT(residentKilobytes(korvane_.processId()), 200'000);
    screenshot("desktops-bounded.png");
    x_.setRootCardinal("_NET_NUMBER_OF_DESKTOPS", desktops);
}

void QtDockPanelTest::expectShownAgain(const char* name, const ClientWindow& original,
                                       const std::function<bool(const ClientWindow&)>& isTheWindow) {
    ClientWindow dock;
    const bool back = test::waitUntil([&] {
        const auto now = x_.docks();
        const auto found = std::find_if(now.begin(), now.end(), isTheWindow);
        if (found == now.end() || !found->viewable || found->inputShape.empty()) {
            return false;
        }
        dock = *found;
        return true;
    });
    EXPECT_TRUE(back) << name;
    if (!back) {
        return;
    }
    EXPECT_TRUE(x_.has(dock.states, "_NET_WM_STATE_ABOVE")) << name;
    EXPECT_TRUE(x_.has(dock.states, "_NET_WM_STATE_SKIP_TASKBAR")) << name;
    EXPECT_EQ(dock.desktop, 0xFFFFFFFFU) << name;
    EXPECT_EQ(dock.x, original.x) << name;
    EXPECT_EQ(dock.y, original.y) << name;
    EXPECT_EQ(dock.inputShape.size(), original.inputShape.size()) << name;
    expectBarDrawn(name, dock);
}

void QtDockPanelTest::expectBarDrawn(const char* name, const ClientWindow& dock) {
    EXPECT_TRUE(test::waitUntil([&] {
        const QImage shot = screenshot(name);
        const QRgb bar = shot.pixel(dock.x + dock.width / 2, dock.y + dock.height - crossPadding / 2);
        return differ(bar, shot.pixel(dock.x + dock.width / 2, dock.y - 20), 30);
    })) << name
        << ": the bar is drawn over the desktop";
}

TEST_F(QtDockPanelTest, aDockWindowAnotherClientTakesAwayShowsAgain) {
    const ClientWindow original = startWithXtermDock();
    ASSERT_NE(original.id, XCB_WINDOW_NONE);

    const std::string unmapped = "Another program unmapped a dock window; showing it again.";
    // Unmapped, as a session tool does: the window manager lets it go, korvane maps it again. The
    // window manager's framing of the window at the start took nothing away.
    QProcess::execute("xdotool", {"windowunmap", "--sync", QString::number(original.id)});
    expectShownAgain("dock-unmapped-by-another.png", original,
                     [&](const ClientWindow& w) { return w.id == original.id; });
    EXPECT_TRUE(test::waitUntil([&] { return logged(unmapped) >= 1; }));
    EXPECT_EQ(logged(unmapped), 1) << "one loss logged for one unmapping";

    // Destroyed: korvane makes a new window for the dock, watched as the first was.
    x_.destroyWindow(original.id);
    expectShownAgain("dock-destroyed-by-another.png", original,
                     [&](const ClientWindow& w) { return w.id != original.id; });
    const auto remade = x_.docks();
    ASSERT_EQ(remade.size(), 1U);
    QProcess::execute("xdotool", {"windowunmap", "--sync", QString::number(remade.front().id)});
    expectShownAgain("dock-remade-then-unmapped.png", original,
                     [&](const ClientWindow& w) { return w.id == remade.front().id; });
    EXPECT_TRUE(test::waitUntil([&] { return logged(unmapped) >= 2; }));
    EXPECT_EQ(logged(unmapped), 2);
    EXPECT_EQ(logged("Another program destroyed a dock window; making it again."), 1);
    EXPECT_EQ(korvane_.state(), QProcess::Running);
}

// Another client's request to close a dock (WM_DELETE_WINDOW, as a window manager's close action
// sends) is refused and logged: the dock keeps its window with every dock setting, a layout
// afterwards shows no other window in its place, and an unmapping is still undone.
TEST_F(QtDockPanelTest, aDockRefusesAnotherClientsRequestToCloseIt) {
    const ClientWindow original = startWithXtermDock();
    ASSERT_NE(original.id, XCB_WINDOW_NONE);
    const std::string refused = "Another program asked to close a dock window; it stays.";
    x_.askToClose(original.id);
    x_.askToClose(original.id);
    EXPECT_TRUE(test::waitUntil([&] { return logged(refused) >= 2; })) << "each request is logged";
    EXPECT_EQ(logged(refused), 2);
    // The xterm's launch lays the dock out again, which shows a hidden dock.
    startXterm();
    const auto isTheDock = [&](const ClientWindow& w) { return w.id == original.id; };
    expectShownAgain("dock-asked-to-close.png", original, isTheDock);
    EXPECT_EQ(x_.docks().size(), 1U) << "no other dock window";

    QProcess::execute("xdotool", {"windowunmap", "--sync", QString::number(original.id)});
    expectShownAgain("dock-asked-to-close-then-unmapped.png", original, isTheDock);
    EXPECT_EQ(korvane_.state(), QProcess::Running);
}

// A dock that another client moves or resizes goes back to its frame at once, and stays there:
// korvane and the window manager do not answer each other's configures for ever.
TEST_F(QtDockPanelTest, aDockMovedOrResizedByAnotherClientGoesBackToItsFrame) {
    const ClientWindow original = startWithXtermDock();
    ASSERT_NE(original.id, XCB_WINDOW_NONE);
    x_.watchConfigures(original.id);
    const auto isTheDock = [&](const ClientWindow& w) { return w.id == original.id; };
    struct Change {
        const char* screenshot;
        QStringList xdotool;
        std::function<bool(const QRect&)> carriedOut;
    };
    const QString id = QString::number(original.id);
    for (const Change& change :
         {Change{"dock-moved-by-another.png",
                 {"windowmove", id, "100", "100"},
                 [](const QRect& r) { return r.topLeft() == QPoint(100, 100); }},
          Change{"dock-resized-by-another.png", {"windowsize", id, "50", "50"}, [](const QRect& r) {
                     return r.size() == QSize(50, 50);
                 }}}) {
        SCOPED_TRACE(change.screenshot);
        xdotool(change.xdotool);
        EXPECT_TRUE(test::waitUntil([&] { return x_.wasConfigured(original.id, change.carriedOut); }))
            << "the window manager carried the change out; last configured to " << x_.lastConfigure();
        EXPECT_TRUE(test::waitUntil([&] {
            const auto docks = x_.docks();
            return docks.size() == 1 && docks.front().x == original.x && docks.front().y == original.y &&
                   docks.front().width == original.width && docks.front().height == original.height;
        })) << "back at its frame; last configured to "
            << x_.lastConfigure();
        expectShownAgain(change.screenshot, original, isTheDock);
        const int settled = x_.configures(original.id);
        EXPECT_FALSE(test::waitUntil([&] { return x_.configures(original.id) > settled + 2; },
                                     std::chrono::seconds(2)))
            << "still configured, to " << x_.lastConfigure();
    }
    EXPECT_EQ(logged("Another program moved or resized a dock window; putting it back."), 2);
}

// A window manager that dies leaves the dock's WM_STATE Normal behind, as if it still held the
// dock: an unmapping by another client while none runs is undone all the same, and the next window
// manager takes the dock in.
TEST_F(QtDockPanelTest, aDockUnmappedWhileNoWindowManagerRunsShowsAgainAndTheNextOneManagesIt) {
    const ClientWindow original = startWithXtermDock();
    ASSERT_NE(original.id, XCB_WINDOW_NONE);
    test::currentXSession()->killWindowManager();
    // The server hands the windows the window manager framed back to the root, mapped.
    ASSERT_TRUE(test::waitUntil([&] { return x_.parent(original.id) == x_.root(); }));
    ASSERT_TRUE(x_.isViewable(original.id));

    x_.unmapWindow(original.id);
    EXPECT_TRUE(test::waitUntil([&] { return x_.isViewable(original.id); }))
        << "korvane maps the dock again with no window manager running";
    expectBarDrawn("dock-unmapped-without-window-manager.png", original);

    std::string whyNot;
    ASSERT_TRUE(test::currentXSession()->restartWindowManager(whyNot)) << whyNot;
    EXPECT_TRUE(test::waitUntil([&] { return x_.parent(original.id) != x_.root(); }))
        << "the new window manager frames the dock";
    expectShownAgain("dock-managed-by-the-next-window-manager.png", original,
                     [&](const ClientWindow& w) { return w.id == original.id; });
    EXPECT_EQ(korvane_.state(), QProcess::Running);
}

// Every relayout orders the dock front: the window manager is asked to restack it only when a
// window covers it.
TEST_F(QtDockPanelTest, aRelayoutRaisesTheDockOnlyOverAWindowCoveringIt) {
    const ClientWindow dock = startWithXtermDock();
    ASSERT_NE(dock.id, XCB_WINDOW_NONE);
    x_.watchConfigures(dock.id);
    x_.waitForNoConfigures(dock.id); // the rest of start-up

    // The xterm's launch and activation lay the dock out again; nothing covers it.
    const int before = x_.configures(dock.id);
    startXterm();
    EXPECT_FALSE(test::waitUntil([&] { return x_.configures(dock.id) > before; }, std::chrono::seconds(2)))
        << "an uncovered dock is left where it is in the stacking order, yet was configured to "
        << x_.lastConfigure();

    // A window kept above others, mapped over the dock: the window manager puts it on top of the
    // dock. Its own activation or the xterm's exit lays the dock out again.
    test::TestClient other;
    const xcb_window_t cover =
        other.createWindow({0, 0, static_cast<double>(dock.width), static_cast<double>(dock.height)});
    other.setAtoms(cover, "_NET_WM_STATE", {"_NET_WM_STATE_ABOVE"});
    other.map(cover);
    runCommand({"xdotool", "windowmove", "--sync", std::to_string(cover), std::to_string(dock.x),
                std::to_string(dock.y)});
    const auto isAbove = [&](std::uint32_t upper, std::uint32_t lower) {
        const auto order = x_.stacking();
        const auto u = std::find(order.begin(), order.end(), upper);
        const auto l = std::find(order.begin(), order.end(), lower);
        return u != order.end() && l != order.end() && u > l;
    };
    xterm_.kill();
    EXPECT_TRUE(test::waitUntil([&] { return isAbove(dock.id, cover); })) << "the covered dock comes front";
    // The window manager rewrites its stacking list before it answers the restack with the
    // configure: on a busy machine the list shows the dock front a moment before the answer comes.
    EXPECT_TRUE(test::waitUntil([&] { return x_.configures(dock.id) > before; }))
        << "korvane asked for the restack";
    screenshot("dock-raised-over-a-covering-window.png");
}

// The pointer rests on an item, then on the pet's tile: each names itself in the tooltip popup
// above the dock, the capsule dark over what lies below. Without a compositor nothing but the capsule
// covers the screen (its window's corners show what lies around them); with one the same.
TEST_F(QtDockPanelTest, itemAndWidgetTooltipsShowAboveTheDockCoveringOnlyTheirCapsule) {
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(id,
              dockRecord(id, "Tips", "bottom", true,
                         {item("11111111-1111-4111-8111-111111111111", std::string("file://") + xtermEntry),
                          widgetItem("33333333-3333-4333-8333-333333333333",
                                     R"({"pet": {"_0": {"species": "cat", "name": "Pimlo"}}})")}));
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow& dock = docks.front();
    const int iconTop = dock.y + dock.height - barThickness + crossPadding;
    // The pet's tile is 1.2 icons long.
    const QPoint targets[] = {
        {dock.x + endPadding + iconSize / 2, iconTop + iconSize / 2},
        {dock.x + endPadding + iconSize + iconSpacing + static_cast<int>(std::lround(0.6 * iconSize)),
         iconTop + iconSize / 2}};
    const char* names[] = {"item", "pet"};
    // An application item also opens its preview panel, which is no tooltip.
    const auto tooltips = [&] { return x_.tooltipPopups(); };
    std::optional<test::ChildProcess> compositor;
    for (const bool composited : {false, true}) {
        if (composited) {
            std::string whyNot;
            compositor = test::startCompositor(whyNot);
            ASSERT_TRUE(compositor) << whyNot;
        }
        xdotool({"mousemove", "0", "0"});
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(std::string(names[i]) +
                         (composited ? " with a compositor" : " without a compositor"));
            xdotool({"mousemove", QString::number(targets[i].x()), QString::number(targets[i].y())});
            ASSERT_TRUE(test::waitUntil([&] { return tooltips().size() == 1; }));
            const auto shown = tooltips();
            ASSERT_EQ(shown.size(), 1U);
            const QRect popup = shown.front();
            // Looked at until the capsule has grown to its full size: dark, yet not the black that a
            // compositor shows of a window mapped but not drawn yet (the capsule is translucent).
            const QImage shot = test::screenshotOfScreenShowing(
                home_.path(),
                QStringLiteral("tooltip-%1%2.png")
                    .arg(QString::fromUtf8(names[i]))
                    .arg(composited ? QStringLiteral("-composited") : QString()),
                [&](const QImage& image) {
                    const QRgb capsule = image.pixel(popup.left() + 8 + 6, popup.center().y());
                    return qGray(capsule) < 80 && (capsule & 0xFFFFFF) != 0;
                });
            ASSERT_FALSE(shot.isNull());
            // The capsule, the window less its 8-pixel shadow margin, lies above the icon.
            EXPECT_LT(popup.bottom() - 8, iconTop) << "above the icon, away from the bottom edge";
            EXPECT_NEAR(popup.center().x(), targets[i].x(), 2) << "centred over what it names";
            // Inside the capsule's rounded end, before the text: past the window's shadow margin.
            EXPECT_LT(qGray(shot.pixel(popup.left() + 8 + 6, popup.center().y())), 80) << "the dark capsule";
            // Each corner of the window shows what lies just outside it there. The screen without the
            // tooltip is no reference: the item's preview panel and its magnified icon, beside the
            // window, come and go with the hover.
            const struct {
                QPoint corner;
                QPoint outside;
            } corners[] = {{popup.topLeft(), popup.topLeft() + QPoint(-1, -1)},
                           {popup.topRight(), popup.topRight() + QPoint(1, -1)},
                           {popup.bottomLeft(), popup.bottomLeft() + QPoint(-1, 1)},
                           {popup.bottomRight(), popup.bottomRight() + QPoint(1, 1)}};
            for (const auto& [corner, outside] : corners) {
                EXPECT_FALSE(differ(shot.pixel(corner), shot.pixel(outside), 40))
                    << "the popup's corner at " << corner.x() << "," << corner.y() << " shows #" << std::hex
                    << (shot.pixel(corner) & 0xFFFFFF) << " where #" << (shot.pixel(outside) & 0xFFFFFF)
                    << " lies beside it" << std::dec;
            }
            xdotool({"mousemove", "0", "0"});
            ASSERT_TRUE(test::waitUntil([&] { return tooltips().empty(); }));
        }
    }
}

// Under a compositor the bar draws its own shadow inside the dock's window, which is only as large
// as the bar and its magnification band: what of it reaches the window's edges (beside the bar's
// rounded corners at the bottom) fades out before them instead of ending there in a square. The
// compositor's own shadows lie outside the window.
TEST_F(QtDockPanelTest, theBarsShadowFadesOutInsideTheDocksWindowUnderACompositorDrawingShadows) {
    std::string whyNot;
    const auto compositor = test::startCompositor(whyNot, test::CompositorShadows::on);
    ASSERT_TRUE(compositor) << whyNot;
    const ClientWindow dock = startWithXtermDock();
    ASSERT_GT(dock.width, 0);
    // Translucent (of 32 bits) once korvane sees the compositor.
    ASSERT_TRUE(test::waitUntil([&] {
        QProcess probe;
        probe.start("xwininfo", {"-id", QString::number(dock.id)});
        probe.waitForFinished();
        return probe.readAllStandardOutput().contains("Depth: 32");
    })) << "the dock's window is not translucent under the compositor";
    // The desktop in the window's top corner, above the bar and the shadow's reach, and a pixel in
    // from each bottom corner.
    const QPoint clear(dock.x + 1, dock.y + 1);
    const QPoint corners[] = {{dock.x + 1, dock.y + dock.height - 2},
                              {dock.x + dock.width - 2, dock.y + dock.height - 2}};
    const QPoint bar(dock.x + dock.width / 2, dock.y + dock.height - crossPadding / 2);
    QImage last;
    const QImage shot =
        test::screenshotOfScreenShowing(home_.path(), "dock-shadow-composited.png", [&](const QImage& image) {
            return differ(image.pixel(bar), image.pixel(clear), 30) && std::exchange(last, image) == image;
        });
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(differ(shot.pixel(bar), shot.pixel(clear), 30)) << "the bar is drawn";
    for (const QPoint& corner : corners) {
        EXPECT_FALSE(differ(shot.pixel(corner), shot.pixel(clear), 3))
            << "at " << corner.x() << "," << corner.y() << " #" << std::hex << (shot.pixel(corner) & 0xFFFFFF)
            << " where the desktop shows #" << (shot.pixel(clear) & 0xFFFFFF);
    }
}

// Under a compositor that shadows windows, neither the dock nor its tooltip gets the compositor's
// square shadow around its transparent corners: each asks for none (`_COMPTON_SHADOW` 0), and on a
// grey window beneath, the screen just outside each is the same grey as further away.
TEST_F(QtDockPanelTest, neitherTheDockNorItsTooltipGetsTheCompositorsSquareShadow) {
    std::string whyNot;
    const auto compositor = test::startCompositor(whyNot, test::CompositorShadows::on);
    ASSERT_TRUE(compositor) << whyNot;
    // Under the dock and its tooltip, for a shadow to show on: a mid grey, from which the light bar
    // and the dark capsule both stand out.
    QWidget backdrop(nullptr, Qt::FramelessWindowHint);
    backdrop.setAutoFillBackground(true);
    backdrop.setPalette(QPalette(QColor(128, 128, 128)));
    backdrop.setGeometry(0, 600, 1920, 480);
    backdrop.show();
    ASSERT_TRUE(test::waitUntil([&] { return backdrop.windowHandle()->isExposed(); }));
    // A pet's tile: its tooltip opens no preview panel that could cover the screen around it.
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(id, dockRecord(id, "Pet", "bottom", true,
                             {widgetItem("33333333-3333-4333-8333-333333333333",
                                         R"({"pet": {"_0": {"species": "cat", "name": "Pimlo"}}})")}));
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow& dock = docks.front();
    ASSERT_TRUE(QRect(0, 600, 1920, 480).contains(QRect(dock.x - 90, dock.y - 90, dock.width + 180, 90)))
        << "the dock opened at " << dock.x << "," << dock.y;
    EXPECT_EQ(x_.cardinals(dock.id, "_COMPTON_SHADOW", XCB_ATOM_CARDINAL), std::vector<std::uint32_t>{0});

    // Beside each side of the window, near and further away (picom's shadow falls up and left).
    const struct {
        const char* side;
        QPoint near;
        QPoint far;
    } sides[] = {
        {"left", {dock.x - 5, dock.y + dock.height / 2}, {dock.x - 80, dock.y + dock.height / 2}},
        {"above", {dock.x + dock.width / 2, dock.y - 5}, {dock.x + dock.width / 2, dock.y - 80}},
        {"right",
         {dock.x + dock.width + 4, dock.y + dock.height / 2},
         {dock.x + dock.width + 80, dock.y + dock.height / 2}},
    };
    const QPoint bar(dock.x + dock.width / 2, dock.y + dock.height - crossPadding / 2);
    // Until the compositor shows the bar drawn, and the screen has settled.
    QImage last;
    const QImage shot = test::screenshotOfScreenShowing(
        home_.path(), "dock-no-compositor-shadow.png", [&](const QImage& image) {
            return differ(image.pixel(bar), image.pixel(sides[0].far), 30) &&
                   std::exchange(last, image) == image;
        });
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(differ(shot.pixel(bar), shot.pixel(sides[0].far), 30)) << "the bar is drawn";
    for (const auto& side : sides) {
        EXPECT_FALSE(differ(shot.pixel(side.near), shot.pixel(side.far), 3))
            << "the dock, " << side.side << ": #" << std::hex << (shot.pixel(side.near) & 0xFFFFFF)
            << " beside the window, #" << (shot.pixel(side.far) & 0xFFFFFF) << " further away";
    }

    // The pet's tile is 1.2 icons long.
    const QPoint tile(dock.x + endPadding + static_cast<int>(std::lround(0.6 * iconSize)),
                      dock.y + dock.height - barThickness + crossPadding + iconSize / 2);
    xdotool({"mousemove", QString::number(tile.x()), QString::number(tile.y())});
    const auto seen = x_.waitForOneTooltip();
    ASSERT_TRUE(seen) << "no tooltip";
    const auto tooltip = *seen;
    EXPECT_EQ(x_.cardinals(tooltip.id, "_COMPTON_SHADOW", XCB_ATOM_CARDINAL), std::vector<std::uint32_t>{0});
    const QRect popup = tooltip.frame;
    // Just outside the tooltip's window, where the screen showed the same before it: above it, where
    // the tile growing under the pointer does not reach.
    const QPoint outside[] = {{popup.left() - 4, popup.top() - 4}, {popup.center().x(), popup.top() - 4}};
    const QImage withTooltip = test::screenshotOfScreenShowing(
        home_.path(), "dock-tooltip-no-compositor-shadow.png", [&](const QImage& image) {
            return qGray(image.pixel(popup.left() + 8 + 6, popup.center().y())) < 80 &&
                   std::exchange(last, image) == image;
        });
    ASSERT_FALSE(withTooltip.isNull());
    ASSERT_LT(qGray(withTooltip.pixel(popup.left() + 8 + 6, popup.center().y())), 80)
        << "the capsule is drawn";
    for (const QPoint& point : outside) {
        EXPECT_FALSE(differ(withTooltip.pixel(point), shot.pixel(point), 3))
            << "beside the tooltip at " << point.x() << "," << point.y() << ": #" << std::hex
            << (withTooltip.pixel(point) & 0xFFFFFF) << ", before it showed #"
            << (shot.pixel(point) & 0xFFFFFF);
    }
}

// Resting on an icon where its tooltip lies over it (the middle of an icon beside a side dock,
// the top of one on a bottom dock), the pointer stays on the icon: the tooltip window takes no
// pointer, so the tooltip shows once and stays, with or without a compositor. A long name beside
// a side dock stays on the screen.
TEST_F(QtDockPanelTest, aRestingPointerKeepsItsTooltipWhichTakesNoPointerAndStaysOnTheScreen) {
    const QString longEntry = home_.filePath("long-name.desktop");
    {
        QFile file(longEntry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Terminal With A Rather Long Name\nExec=xterm\n");
    }
    const std::string longURL = "file://" + longEntry.toStdString();
    const std::string leftID = "0E7E4C8B-2B9A-4E3F-9C1D-7A5B3C2D1E0F";
    const std::string rightID = "5A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
    const std::string bottomID = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(leftID, dockRecord(leftID, "Left", "left", true,
                                 {item("11111111-1111-4111-8111-111111111111", longURL)}));
    writeDock(rightID, dockRecord(rightID, "Right", "right", true,
                                  {item("22222222-2222-4222-8222-222222222222", longURL)}));
    writeDock(bottomID, dockRecord(bottomID, "Bottom", "bottom", true,
                                   {item("33333333-3333-4333-8333-333333333333",
                                         std::string("file://") + xtermEntry)}));
    const auto docks = startKorvane(3);
    ASSERT_EQ(docks.size(), 3U);
    const ClientWindow left = furthest(docks, [](const ClientWindow& w) { return -w.x; });
    const ClientWindow right = furthest(docks, [](const ClientWindow& w) { return w.x; });
    const ClientWindow bottom = furthest(docks, [](const ClientWindow& w) { return w.y; });
    ASSERT_NE(left.id, XCB_WINDOW_NONE);
    ASSERT_NE(right.id, XCB_WINDOW_NONE);
    ASSERT_NE(bottom.id, XCB_WINDOW_NONE);
    // One icon each: along a side dock it starts past the bar's end padding; across any dock it
    // lies in the bar's middle, whichever side the running dot takes.
    const int leftMiddle = left.x + barThickness / 2;
    const int rightMiddle = right.x + right.width - barThickness / 2;
    const int bottomIconTop = bottom.y + bottom.height - barThickness + crossPadding;
    struct Rest {
        const char* where;
        QPoint at;
    };
    const Rest rests[] = {
        {"the middle of the left dock's icon", {leftMiddle, left.y + left.height / 2}},
        {"the top of the left dock's icon", {leftMiddle, left.y + endPadding + 7}},
        {"the middle of the right dock's icon", {rightMiddle, right.y + right.height / 2}},
        {"the top of the right dock's icon", {rightMiddle, right.y + endPadding + 7}},
        {"the middle of the bottom dock's icon", {bottom.x + bottom.width / 2, bottomIconTop + iconSize / 2}},
        {"the top of the bottom dock's icon", {bottom.x + bottom.width / 2, bottomIconTop + 7}},
    };
    std::optional<test::ChildProcess> compositor;
    for (const bool composited : {false, true}) {
        if (composited) {
            std::string whyNot;
            compositor = test::startCompositor(whyNot);
            ASSERT_TRUE(compositor) << whyNot;
        }
        for (const Rest& rest : rests) {
            SCOPED_TRACE(std::string(rest.where) +
                         (composited ? " with a compositor" : " without a compositor"));
            xdotool({"mousemove", "960", "540"});
            ASSERT_TRUE(test::waitUntil([&] { return x_.tooltipWindows().empty(); }));
            xdotool({"mousemove", QString::number(rest.at.x()), QString::number(rest.at.y())});
            XReader::Trace trace(x_);
            const auto seen = x_.waitForOneTooltip(&trace);
            ASSERT_TRUE(seen) << "no tooltip; the screen showed:" << trace.text();
            const auto shown = *seen;
            EXPECT_TRUE(x_.inputShape(shown.id).empty()) << "the tooltip's window takes the pointer";
            EXPECT_FALSE(test::waitUntil(
                [&] {
                    trace.note();
                    const auto now = x_.tooltipWindows();
                    return now.size() != 1 || now.front().id != shown.id;
                },
                std::chrono::seconds(2)))
                << "the tooltip went while the pointer rested; the screen showed:" << trace.text();
            EXPECT_GE(shown.frame.left(), 0) << "on the screen";
            EXPECT_LE(shown.frame.right(), 1919) << "on the screen";
            if (!composited && rest.at == rests[0].at) {
                EXPECT_FALSE(screenshot("tooltip-left-dock.png").isNull());
            }
        }
    }
}

// A collapsed dock's button names its dock when the pointer rests on its middle, in the popup the
// items' names show in: Qt's own tooltip never shows in a dock window, which is never active. Each
// popup is as long as its dock's name and lies beside the button toward the screen's middle, never
// over its symbol, and stays while the pointer rests, with or without a compositor.
TEST_F(QtDockPanelTest, aCollapsedDocksButtonNamesItsDockInTheTooltipPopupBesideIt) {
    const std::string plain = R"("behavior": {"fullScreenVisibility": "alwaysVisible"})";
    const auto collapsedDock = [&](const std::string& id, const std::string& name, const std::string& edge) {
        std::string record = dockRecord(id, name, edge, true, {});
        record.replace(
            record.find(plain), plain.size(),
            R"("behavior": {"fullScreenVisibility": "alwaysVisible", "collapseMode": "collapsed", )"
            R"("expandTrigger": "click"})");
        writeDock(id, record);
    };
    collapsedDock("0E7E4C8B-2B9A-4E3F-9C1D-7A5B3C2D1E0F", "Go", "top");
    collapsedDock("5A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", "Tools and Utilities", "bottom");
    collapsedDock("6B29FC40-CA47-1067-B31D-00DD010662DA", "Left Side", "left");
    collapsedDock("7C3D4E5F-6A7B-4C8D-9E0F-1A2B3C4D5E6F", "Right Side", "right");
    const auto docks = startKorvane(4);
    ASSERT_EQ(docks.size(), 4U);
    const ClientWindow top = furthest(docks, [](const ClientWindow& w) { return -w.y; });
    const ClientWindow bottom = furthest(docks, [](const ClientWindow& w) { return w.y; });
    const ClientWindow left = furthest(docks, [](const ClientWindow& w) { return -w.x; });
    const ClientWindow right = furthest(docks, [](const ClientWindow& w) { return w.x; });
    const std::pair<const char*, const ClientWindow*> buttons[] = {
        {"top", &top}, {"bottom", &bottom}, {"left", &left}, {"right", &right}};
    const auto tooltips = [&] { return x_.tooltipPopups(); };
    // Room the popup keeps round its capsule for the shadow.
    constexpr int shadowMargin = 8;
    // The button: the icon padded by 8 points all round.
    constexpr int buttonSide = iconSize + 2 * 8;
    std::optional<test::ChildProcess> compositor;
    for (const bool composited : {false, true}) {
        if (composited) {
            std::string whyNot;
            compositor = test::startCompositor(whyNot);
            ASSERT_TRUE(compositor) << whyNot;
        }
        int widths[2] = {};
        for (std::size_t i = 0; i < std::size(buttons); ++i) {
            const auto& [name, dock] = buttons[i];
            SCOPED_TRACE(std::string(name) + (composited ? " with a compositor" : " without a compositor"));
            // The button fills the collapsed dock's window but for the margin its shadow takes.
            const QPoint middle(dock->x + dock->width / 2, dock->y + dock->height / 2);
            const QRect button(middle.x() - buttonSide / 2, middle.y() - buttonSide / 2, buttonSide,
                               buttonSide);
            xdotool({"mousemove", QString::number(middle.x()), QString::number(middle.y())});
            ASSERT_TRUE(test::waitUntil([&] { return tooltips().size() == 1; })) << "no tooltip popup";
            const QRect popup = tooltips().front();
            const QRect capsule = popup.adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
            const auto dark = [&](const QImage& image) {
                return qGray(image.pixel(capsule.left() + 6, capsule.center().y())) < 80;
            };
            const auto lightPixels = [&](const QImage& image) {
                int light = 0;
                for (int y = capsule.top(); y <= capsule.bottom(); ++y) {
                    for (int x = capsule.left(); x <= capsule.right(); ++x) {
                        light += qGray(image.pixel(x, y)) > 160 ? 1 : 0;
                    }
                }
                return light;
            };
            // The capsule may show before its text is drawn on it, on a busy machine for a while.
            const QImage shot = test::screenshotOfScreenShowing(
                home_.path(),
                QStringLiteral("collapsed-tooltip-%1%2.png")
                    .arg(QString::fromUtf8(name))
                    .arg(composited ? QStringLiteral("-composited") : QString()),
                [&](const QImage& image) { return dark(image) && lightPixels(image) > 10; });
            ASSERT_FALSE(shot.isNull());
            EXPECT_TRUE(dark(shot)) << "the dark capsule";
            EXPECT_GT(lightPixels(shot), 10) << "the name in light text on it";
            EXPECT_FALSE(capsule.intersects(button)) << "the capsule lies over the button";
            if (dock == &top || dock == &bottom) {
                EXPECT_NEAR(popup.center().x(), middle.x(), 2) << "centred on the button";
                EXPECT_TRUE(dock == &top ? capsule.top() > button.bottom() : capsule.bottom() < button.top())
                    << "toward the screen's middle";
                widths[dock == &top ? 0 : 1] = capsule.width();
            } else {
                EXPECT_NEAR(popup.center().y(), middle.y(), 2) << "centred on the button";
                EXPECT_TRUE(dock == &left ? capsule.left() > button.right() : capsule.right() < button.left())
                    << "toward the screen's middle";
            }
            EXPECT_FALSE(test::waitUntil([&] { return tooltips().size() != 1; }, std::chrono::seconds(2)))
                << "the tooltip went while the pointer rested";
            xdotool({"mousemove", "960", "540"});
            ASSERT_TRUE(test::waitUntil([&] { return tooltips().empty(); }))
                << "the tooltip goes with the pointer";
        }
        EXPECT_GT(widths[1], widths[0] + 60) << "each popup as long as its dock's name: \"Go\" is "
                                             << widths[0] << " wide, \"Tools and Utilities\" " << widths[1];
    }
}

} // namespace
} // namespace korvane

namespace korvane {
namespace {

std::string newItemID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

// The process that shows `window`, from its `_NET_WM_PID`; 0 when it names none.
qint64 windowProcess(xcb_window_t window) {
    const std::string text = runCommand({"xprop", "-id", std::to_string(window), "_NET_WM_PID"});
    const auto at = text.find(" = ");
    return at == std::string::npos ? 0 : std::atoll(text.c_str() + at + 3);
}

bool isRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// Drives the pointer and reads what korvane shows, with real input from another client.
class DockInputTest : public QtDockPanelTest {
protected:
    void TearDown() override {
        // A test that failed amid a drag leaves no button held for the next.
        QProcess::execute("xdotool", {"mouseup", "1"});
        if (source_.state() != QProcess::NotRunning) {
            source_.kill();
            source_.waitForFinished();
        }
        QtDockPanelTest::TearDown();
    }

    // Whether one of korvane's menus shows: a popup of its own taller than a tooltip.
    bool menuShows() {
        const auto popups = x_.popupWindows();
        return std::any_of(popups.begin(), popups.end(), [&](const XReader::Popup& popup) {
            return popup.frame.height() > 60 && windowProcess(popup.id) == korvane_.processId();
        });
    }

    // Right-clicks at `at`, expects korvane's menu to open (kept as the screenshot `name`) and
    // closes it again.
    void expectMenuAt(QPoint at, const char* name) {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"});
        EXPECT_TRUE(test::waitUntil([&] { return menuShows(); })) << name << ": korvane's menu opens";
        screenshot(name);
        xdotool({"key", "Escape"});
        EXPECT_TRUE(test::waitUntil([&] { return !menuShows(); })) << name << ": the menu closes";
    }

    // Drags `file` from a window of another client to `target` and drops it there once the target
    // accepts it; returns what the drag source said.
    std::string dropFile(const QString& file, QPoint target) {
        source_.setProcessEnvironment(environment());
        source_.start(KORVANE_DRAG_SOURCE, {file});
        EXPECT_TRUE(source_.waitForStarted());
        QString id;
        EXPECT_TRUE(test::waitUntil([&] {
            id = QString::fromStdString(
                     runCommand({"xdotool", "search", "--onlyvisible", "--name", "^Drag source$"}))
                     .trimmed();
            return !id.isEmpty();
        }));
        // The helper's window lies at (40, 40), 200 × 150, inside its frame.
        const QPoint start(140, 115);
        QString said;
        const auto hear = [&] {
            said += QString::fromUtf8(source_.readAllStandardOutput());
            return said;
        };
        xdotool({"mousemove", QString::number(start.x()), QString::number(start.y()), "mousedown", "1"});
        xdotool({"mousemove", QString::number(start.x() + 40), QString::number(start.y())});
        // The source starts its drag after a move and tells the target at the moves after it.
        int step = 0;
        const bool accepted = test::waitUntil([&] {
            xdotool({"mousemove", QString::number(target.x() + step++ % 2), QString::number(target.y())});
            return hear().contains("drag accepted");
        });
        EXPECT_TRUE(accepted) << "the dock accepts the drag: " << said.toStdString();
        xdotool({"mouseup", "1"});
        EXPECT_TRUE(test::waitUntil([&] { return hear().contains("drag ended"); }));
        return said.toStdString();
    }

    QString record(const std::string& id) const {
        QFile file(docksFolder() + "/" + QString::fromStdString(id) + ".json");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QProcess source_;
};

// The room above a bottom dock's bar, where magnified icons grow, is the dock's as much as the bar
// is: a right-click there opens korvane's menu, not the window manager's, and a file dropped there
// joins the dock. A compositor shows the room transparent; without one the window is clipped to
// what it draws, and X11 gives a window no input outside its shape.
TEST_F(DockInputTest, theRoomWhereMagnifiedIconsGrowTakesRightClicksAndDrops) {
    std::string whyNot;
    const auto compositor = test::startCompositor(whyNot);
    ASSERT_TRUE(compositor) << whyNot;
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(id, dockRecord(id, "Work", "bottom", true,
                             {item("11111111-1111-4111-8111-111111111111", "file:///usr/bin/true")}));
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow& dock = docks.front();
    ASSERT_GE(dock.height, barThickness + 4) << "the default style keeps room above the bar";
    const QPoint room(dock.x + dock.width / 2, dock.y + 3);
    expectMenuAt(room, "menu-from-the-room-above-the-bar.png");

    const QString file = home_.filePath("report.txt");
    QFile report(file);
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("report");
    report.close();
    EXPECT_NE(dropFile(file, room).find("drag ended: copied"), std::string::npos);
    EXPECT_TRUE(test::waitUntil([&] { return record(id).contains("report.txt"); }))
        << "the file joins the dock's record";
}

// A dock of more items than its window holds lays its bar out far past the window, beyond what
// X11's 16-bit coordinates hold: the input shape is the window's part of it, and the dock takes
// clicks.
TEST_F(DockInputTest, aDockOfMoreItemsThanItsWindowHoldsTakesClicks) {
    std::vector<std::string> items;
    for (int i = 0; i < 1500; ++i) {
        items.push_back(item(newItemID(), "file:///usr/bin/true"));
    }
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(id, dockRecord(id, "Everything", "bottom", true, items));
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow& dock = docks.front();
    for (const xcb_rectangle_t& r : dock.inputShape) {
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= dock.width && r.y + r.height <= dock.height)
            << "input at " << r.x << "," << r.y << " " << r.width << "×" << r.height << " in a window of "
            << dock.width << "×" << dock.height;
    }
    expectMenuAt(QPoint(dock.x + dock.width / 2, dock.y + dock.height - barThickness / 2),
                 "huge-dock-menu.png");
}

// A dock longer than X's windows can be (sides of 16 bits) gets a window X holds, cut about the
// middle its edge centres: the middle of its rows shows there, and nothing moves the window on.
TEST_F(QtDockPanelTest, aDockLongerThanAnXWindowCanBeShowsItsMiddleOnItsEdge) {
    // 75,000 points of icons along the edge.
    std::vector<std::string> items;
    for (int i = 0; i < 1500; ++i) {
        items.push_back(item(newItemID(), "file:///usr/bin/true"));
    }
    const std::string leftID = "0E7E4C8B-2B9A-4E3F-9C1D-7A5B3C2D1E0F";
    const std::string bottomID = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(leftID, dockRecord(leftID, "Left", "left", true, items));
    writeDock(bottomID, dockRecord(bottomID, "Bottom", "bottom", true, items));
    const auto docks = startKorvane(2);
    ASSERT_EQ(docks.size(), 2U);
    const ClientWindow left = furthest(docks, [](const ClientWindow& w) { return w.height - w.width; });
    const ClientWindow bottom = furthest(docks, [](const ClientWindow& w) { return w.width - w.height; });
    x_.watchConfigures(left.id);

    EXPECT_LE(left.height, 32767);
    EXPECT_NEAR(left.x, edgeMargin, 1);
    EXPECT_NEAR(left.y + left.height / 2, 1080 / 2, 1) << "at " << left.y << ", " << left.height << " high";
    EXPECT_LT(bottom.width, 1920);
    EXPECT_NEAR(bottom.x + bottom.width / 2, 1920 / 2, 1);
    EXPECT_NEAR(bottom.y + bottom.height, 1080 - edgeMargin, 1);
    // The bars' outer padding, against the desktop beside each dock.
    EXPECT_TRUE(test::waitUntil([&] {
        const QImage shot = screenshot("docks-longer-than-x-windows.png");
        return differ(shot.pixel(left.x + crossPadding / 2, 1080 / 2),
                      shot.pixel(left.x + left.width + 20, 1080 / 2), 30) &&
               differ(shot.pixel(1920 / 2, bottom.y + bottom.height - crossPadding / 2),
                      shot.pixel(1920 / 2, bottom.y - 20), 30);
    })) << "both bars are drawn at their edge's middle";

    const int settled = x_.configures(left.id);
    EXPECT_FALSE(test::waitUntil([&] { return x_.configures(left.id) > settled; }, std::chrono::seconds(2)))
        << "still configured, to " << x_.lastConfigure();
    EXPECT_EQ(logged("Another program moved or resized a dock window; putting it back."), 0);
}

// A dock set to stay visible over full-screen windows shows over a focused full-screen window,
// which the window manager stacks above every window it manages, with and without a compositor;
// a dock set to hide goes away. Out of full screen, both are managed windows on screen again, the
// first on its own desktop.
TEST_F(DockInputTest, aDockKeptOverFullScreenWindowsShowsOverOneWhileAHidingDockGoesAway) {
    const std::string keepID = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(keepID, dockRecord(keepID, "Keep", "bottom", false,
                                 {item("11111111-1111-4111-8111-111111111111", "file:///usr/bin/true")}));
    const std::string hideID = "0E7E4C8B-2B9A-4E3F-9C1D-7A5B3C2D1E0F";
    std::string hiding = dockRecord(hideID, "Hide", "left", true,
                                    {item("22222222-2222-4222-8222-222222222222", "file:///usr/bin/true")});
    const std::string always = R"("fullScreenVisibility": "alwaysVisible")";
    hiding.replace(hiding.find(always), always.size(), R"("fullScreenVisibility": "hide")");
    writeDock(hideID, hiding);
    // Away from the docks: a pointer resting on an item opens its window preview, a window of the
    // dock type too.
    xdotool({"mousemove", "960", "300"});
    const auto docks = startKorvane(2);
    ASSERT_EQ(docks.size(), 2U);
    const ClientWindow keep = furthest(docks, [](const ClientWindow& w) { return w.width - w.height; });
    const ClientWindow hide = furthest(docks, [](const ClientWindow& w) { return w.height - w.width; });
    const QPoint keepBar(keep.x + keep.width / 2, keep.y + keep.height - crossPadding / 2);
    const QPoint hideBar(hide.x + barThickness / 2, hide.y + hide.height / 2);

    QProcess red;
    red.start("xterm", {"-T", "Full screen", "-bg", "red", "-geometry", "40x10+700+300"});
    ASSERT_TRUE(red.waitForStarted());
    std::string window;
    ASSERT_TRUE(test::waitUntil([&] {
        window = QString::fromStdString(
                     runCommand({"xdotool", "search", "--onlyvisible", "--name", "^Full screen$"}))
                     .trimmed()
                     .toStdString();
        return !window.empty();
    }));
    const auto activeAndFullScreen = [&] {
        const std::string active = runCommand({"xdotool", "getactivewindow"});
        const std::string state = runCommand({"xprop", "-id", window, "_NET_WM_STATE"});
        return std::stoul(window) == std::strtoul(active.c_str(), nullptr, 10) &&
               state.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
    };
    std::optional<test::ChildProcess> compositor;
    for (const bool composited : {false, true}) {
        const std::string kind = composited ? "composited" : "plain";
        SCOPED_TRACE(kind);
        if (composited) {
            std::string whyNot;
            compositor = test::startCompositor(whyNot);
            ASSERT_TRUE(compositor) << whyNot;
        }
        QProcess::execute("wmctrl", {"-i", "-a", QString::fromStdString(window)});
        QProcess::execute("wmctrl", {"-i", "-r", QString::fromStdString(window), "-b", "add,fullscreen"});
        ASSERT_TRUE(test::waitUntil(activeAndFullScreen)) << "the red xterm is full screen and active";
        // The room above the bar shows what lies beneath: the dock is clipped to what it draws, or
        // blended by the compositor.
        const QPoint keepRoom(keepBar.x(), keep.y + 2);
        const auto shows = [&](const QImage& shot) {
            return !isRed(shot.pixel(keepBar)) && isRed(shot.pixel(keepRoom)) && isRed(shot.pixel(hideBar));
        };
        const QImage shot = test::screenshotOfScreenShowing(
            home_.path(), QString::fromStdString("docks-over-full-screen-" + kind + ".png"), shows);
        ASSERT_FALSE(shot.isNull());
        EXPECT_FALSE(isRed(shot.pixel(keepBar))) << "the dock kept over full-screen windows shows";
        EXPECT_GT(qGreen(shot.pixel(keepBar)), 120) << "its bar is drawn there";
        EXPECT_TRUE(isRed(shot.pixel(keepRoom))) << "the full-screen window shows above the bar";
        EXPECT_TRUE(isRed(shot.pixel(hideBar))) << "the hiding dock is gone";

        QProcess::execute("wmctrl", {"-i", "-r", QString::fromStdString(window), "-b", "remove,fullscreen"});
        EXPECT_TRUE(test::waitUntil([&] {
            const auto now = x_.docks();
            return now.size() == 2 && std::all_of(now.begin(), now.end(), [](const ClientWindow& w) {
                       return w.viewable && !w.inputShape.empty();
                   });
        })) << "both docks are the window manager's and on screen again";
        screenshot(QString::fromStdString("docks-after-full-screen-" + kind + ".png"));
        const auto back = x_.docks();
        for (const ClientWindow& dock : back) {
            EXPECT_TRUE((dock.x == keep.x && dock.y == keep.y) || (dock.x == hide.x && dock.y == hide.y))
                << "a dock at " << dock.x << "," << dock.y << " " << dock.width << "×" << dock.height;
            EXPECT_EQ(dock.desktop, dock.x == keep.x ? x_.currentDesktop() : 0xFFFFFFFFU);
        }
    }
    red.kill();
    red.waitForFinished();
}

// Alt is this desktop's Option, and openbox binds Alt with the buttons on the windows it manages:
// an Alt-click on a dock item, typed as a person types it, still reaches the dock and removes the
// item, with and without a compositor.
TEST_F(DockInputTest, anAltClickOnADockItemRemovesItUnderTheWindowManager) {
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    const std::string first = "11111111-1111-4111-8111-111111111111";
    const std::string second = "22222222-2222-4222-8222-222222222222";
    const std::string third = "33333333-3333-4333-8333-333333333333";
    writeDock(id, dockRecord(id, "Work", "bottom", true,
                             {item(first, "file:///usr/bin/true"), item(second, "file:///usr/bin/false"),
                              item(third, "file:///usr/bin/env")}));
    xdotool({"mousemove", "960", "300"});
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow& dock = docks.front();
    const int iconY = dock.y + dock.height - barThickness + crossPadding + iconSize / 2;
    std::optional<test::ChildProcess> compositor;
    for (const auto& [removed, composited] : {std::pair{first, false}, std::pair{second, true}}) {
        SCOPED_TRACE(composited ? "composited" : "plain");
        if (composited) {
            std::string whyNot;
            compositor = test::startCompositor(whyNot);
            ASSERT_TRUE(compositor) << whyNot;
        }
        // The dock stays centred: its first icon is where the removed one's was laid out.
        const auto now = x_.docks();
        ASSERT_EQ(now.size(), 1U);
        const int iconX = now.front().x + endPadding + iconSize / 2;
        xdotool({"mousemove", QString::number(iconX), QString::number(iconY)});
        xdotool({"keydown", "alt", "click", "1", "keyup", "alt"});
        EXPECT_TRUE(test::waitUntil([&] { return !record(id).contains(QString::fromStdString(removed)); }))
            << "the item is gone from the dock's record";
        screenshot(QString("alt-click-removed-%1.png").arg(composited ? "composited" : "plain"));
        EXPECT_TRUE(record(id).contains(QString::fromStdString(third))) << "the other items stay";
        // The dock window shrinks by the item taken away before the next round reads it.
        ASSERT_TRUE(test::waitUntil([&] {
            const auto after = x_.docks();
            return after.size() == 1 && after.front().width < now.front().width;
        }));
    }
}

} // namespace
} // namespace korvane

namespace korvane {
namespace {

// An auto-hiding dock of the xterm's entry at `edge`: it hides once the pointer has been away for
// the default delay, kept neither by the desktop nor over full-screen windows (until the host knows
// the front application, every screen reads as full screen).
std::string autoHidingDockRecord(const std::string& id, const std::string& edge) {
    return R"({"id": ")" + id +
           R"(", "name": "Hiding", "frame": {"x": 0, "y": 0, "width": 400, "height": 72},)" +
           R"( "dockEdge": ")" + edge +
           R"(", "behavior": {"autoHide": true, "stayVisibleOnDesktop": false, "fullScreenVisibility": "alwaysVisible"},)" +
           R"( "showOnAllSpaces": true, "isFloating": false, "showUnpinnedRunningApps": false, "items": [)" +
           item("11111111-1111-4111-8111-111111111111", std::string("file://") + xtermEntry) + "]}";
}

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;

class DockAutoHideHostTest : public QtDockPanelTest {
protected:
    // The dock window as the server has it now.
    ClientWindow current(xcb_window_t id) {
        for (const ClientWindow& dock : x_.docks()) {
            if (dock.id == id) {
                return dock;
            }
        }
        return {};
    }
    static bool onScreen(const QRect& frame) {
        return frame.intersects(QRect(0, 0, screenWidth, screenHeight));
    }

    std::string xtermWindow(QProcess& xterm) {
        std::string id;
        test::waitUntil([&] {
            id = runCommand({"xdotool", "search", "--sync", "--pid", std::to_string(xterm.processId())});
            return !id.empty();
        });
        return id.substr(0, id.find('\n'));
    }
};

// A hidden dock stays hidden while the user switches between windows: each switch lays the dock
// out for the running applications, which moves it nowhere near the screen. At its edge the pointer
// still brings it in, sliding from where it was hidden, never showing first where it comes to rest.
TEST_F(DockAutoHideHostTest, aHiddenDockStaysHiddenAcrossSwitchesAndSlidesInFromItsEdge) {
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DB";
    writeDock(id, autoHidingDockRecord(id, "bottom"));
    startXterm();
    QProcess second;
    second.start("xterm", {"-geometry", "40x10+900+100"});
    ASSERT_TRUE(second.waitForStarted());
    const std::string windows[] = {xtermWindow(xterm_), xtermWindow(second)};
    ASSERT_FALSE(windows[0].empty() || windows[1].empty());
    runCommand({"xdotool", "mousemove", "--sync", "960", "500"});

    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const xcb_window_t dock = docks.front().id;
    ASSERT_TRUE(test::waitUntil([&] { return current(dock).y >= screenHeight; }))
        << "the dock never hid: it is at y " << current(dock).y;
    x_.watchConfigures(dock);
    x_.waitForNoConfigures(dock);

    for (int i = 0; i < 5; ++i) {
        runCommand({"xdotool", "windowactivate", "--sync", windows[i % 2]});
        EXPECT_FALSE(
            test::waitUntil([&] { return x_.wasConfigured(dock, onScreen); }, std::chrono::seconds(1)))
            << "switch " << i + 1 << " put the dock on screen at " << x_.lastConfigure();
        EXPECT_GE(current(dock).y, screenHeight) << "after switch " << i + 1;
    }
    screenshot("auto-hiding-dock-hidden-after-switches.png");

    // Resting at the bottom edge beneath the dock.
    const auto before = x_.configuredFrames(dock).size();
    runCommand({"xdotool", "mousemove", "--sync", "960", std::to_string(screenHeight - 2)});
    ASSERT_TRUE(test::waitUntil([&] {
        const ClientWindow now = current(dock);
        return now.y + now.height <= screenHeight && x_.configures(dock) > 0;
    })) << "the dock never came in: it is at y "
        << current(dock).y;
    x_.waitForNoConfigures(dock);
    const auto frames = x_.configuredFrames(dock);
    const int restY = current(dock).y;
    for (std::size_t i = before + 1; i < frames.size(); ++i) {
        EXPECT_LE(frames[i].y(), frames[i - 1].y())
            << "the reveal went down again, from y " << frames[i - 1].y() << " to " << frames[i].y()
            << " (at rest: " << restY << ")";
    }
    screenshot("auto-hiding-dock-revealed-at-its-edge.png");
    second.kill();
    second.waitForFinished();
}

// The root's children (the window manager's frames, popups) in stacking order with their frames,
// followed through the events the server sends about them: each picture is the screen as it was
// between two of its changes, however long the reader takes to look.
class RootChildren {
public:
    struct Child {
        xcb_window_t id = XCB_WINDOW_NONE;
        QRect frame;
    };

    RootChildren()
        : c_(xcb_connect(nullptr, nullptr)), root_(xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root) {
        // Selected and read as one picture: no change falls between the two or counts twice.
        const ServerGrab grab(c_);
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                children_.push_back({children[i], frameOf(children[i])});
            }
        }
    }
    ~RootChildren() { xcb_disconnect(c_); }
    RootChildren(const RootChildren&) = delete;
    RootChildren& operator=(const RootChildren&) = delete;

    // Takes in every change the server has sent so far, showing `look` the children, bottom to
    // top, after each one.
    void follow(const std::function<void(const std::vector<Child>&)>& look) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            apply(*event);
            std::free(event);
            look(children_);
        }
    }

private:
    void apply(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            children_.push_back({created.window, QRect(created.x, created.y, created.width, created.height)});
            break;
        }
        case XCB_DESTROY_NOTIFY:
            erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
            break;
        case XCB_REPARENT_NOTIFY: {
            const auto& reparented = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
            erase(reparented.window);
            if (reparented.parent == root_) {
                children_.push_back({reparented.window, frameOf(reparented.window)});
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& configured = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            if (configured.event != root_) {
                break; // a window manager's synthetic report to the client itself
            }
            erase(configured.window);
            const auto above = std::find_if(children_.begin(), children_.end(), [&](const Child& child) {
                return child.id == configured.above_sibling;
            });
            children_.insert(
                above == children_.end() ? children_.begin() : above + 1,
                {configured.window, QRect(configured.x, configured.y, configured.width, configured.height)});
            break;
        }
        default:
            break;
        }
    }

    void erase(xcb_window_t window) {
        children_.erase(std::remove_if(children_.begin(), children_.end(),
                                       [&](const Child& child) { return child.id == window; }),
                        children_.end());
    }

    QRect frameOf(xcb_window_t window) {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
        return geometry ? QRect(geometry->x, geometry->y, geometry->width, geometry->height) : QRect();
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    std::vector<Child> children_;
};

// A top dock slides past a panel along the top of the screen (trayer, a dock window with a strut
// there) beneath it, and is above it again once it is clear. Every place the window manager gives
// the dock's frame is checked against the stacking order of that moment, as the server's events
// tell them in turn.
TEST_F(DockAutoHideHostTest, aTopDockSlidesBeneathAPanelAlongTheTopAndIsAboveItOnceClear) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"trayer"}));
    auto tray =
        test::ChildProcess::start({"trayer", "--edge", "top", "--widthtype", "percent", "--width", "100",
                                   "--height", "30", "--tint", "0xff0000", "--transparent", "true", "--alpha",
                                   "0", "--SetDockType", "true", "--SetPartialStrut", "true"});
    ASSERT_TRUE(tray);
    // The panel is placed once it lies along the top as deep as the strut it keeps there: trayer
    // maps its window before it sizes it.
    ClientWindow panel;
    ASSERT_TRUE(test::waitUntil([&] {
        const auto docks = x_.docks();
        if (docks.size() != 1 || !docks.front().viewable) {
            return false;
        }
        panel = docks.front();
        const auto strut = x_.cardinals(panel.id, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
        return strut.size() == 12 && panel.y == 0 && panel.height == static_cast<int>(strut[2]);
    })) << "the panel lies at y "
        << panel.y << ", " << panel.height << " high";
    startXterm();
    runCommand({"xdotool", "mousemove", "--sync", "960", "500"});

    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DC";
    writeDock(id, autoHidingDockRecord(id, "top"));
    const auto docks = startKorvane(2);
    xcb_window_t dock = XCB_WINDOW_NONE;
    for (const ClientWindow& window : docks) {
        dock = window.id != panel.id ? window.id : dock;
    }
    ASSERT_NE(dock, XCB_WINDOW_NONE);
    const xcb_window_t panelFrame = x_.parent(panel.id);
    const xcb_window_t dockFrame = x_.parent(dock);
    ASSERT_NE(panelFrame, x_.root());
    ASSERT_NE(dockFrame, x_.root());
    const auto isAbove = [&](std::uint32_t upper, std::uint32_t lower) {
        const auto order = x_.stacking();
        const auto u = std::find(order.begin(), order.end(), upper);
        const auto l = std::find(order.begin(), order.end(), lower);
        return u != order.end() && l != order.end() && u > l;
    };

    // In the band the dock reaches below the panel's bottom while part of it lies under the panel.
    RootChildren screen;
    int inBand = 0;
    std::vector<int> shownOver;
    const auto look = [&](const std::vector<RootChildren::Child>& children) {
        const auto find = [&](xcb_window_t id) {
            return std::find_if(children.begin(), children.end(),
                                [&](const RootChildren::Child& child) { return child.id == id; });
        };
        const auto frame = find(dockFrame);
        const auto under = find(panelFrame);
        if (frame == children.end() || under == children.end()) {
            return;
        }
        const QRect at = frame->frame;
        const int panelBottom = panel.y + panel.height;
        if (at.top() < panelBottom && at.bottom() + 1 > panelBottom) {
            ++inBand;
            if (frame > under) {
                shownOver.push_back(at.y());
            }
        }
    };
    // Slides out and in until the dock was seen in the band on two of them: a loaded machine may
    // draw a slide in so few steps that none lies there.
    int slidesSeen = 0;
    for (int slide = 0; slide < 12 && slidesSeen < 2; ++slide) {
        const bool revealing = slide % 2 == 1;
        runCommand({"xdotool", "mousemove", "--sync", "960",
                    revealing ? std::to_string(panel.height + 2) : std::string("500")});
        const int before = inBand;
        ASSERT_TRUE(test::waitUntil([&] {
            screen.follow(look);
            const ClientWindow now = current(dock);
            return revealing ? now.y >= panel.y + panel.height : now.y + now.height <= 0;
        })) << (revealing ? "the dock never came in" : "the dock never hid")
            << " on slide " << slide + 1 << ": it is at y " << current(dock).y << ", the pointer at "
            << runCommand({"xdotool", "getmouselocation"});
        slidesSeen += inBand > before ? 1 : 0;
        if (revealing) {
            ASSERT_TRUE(test::waitUntil([&] { return isAbove(dock, panel.id); }))
                << "once clear, the dock is above the panel again";
        }
    }
    screen.follow(look);
    EXPECT_GT(inBand, 0) << "no slide placed the dock across the panel";
    for (const int y : shownOver) {
        ADD_FAILURE() << "the dock was stacked above the panel at y " << y;
    }
}

// Whether korvane's popover window of that title is mapped.
bool popoverShows(const char* title) {
    return runCommand({"xwininfo", "-name", title}).find("IsViewable") != std::string::npos;
}

// Whether korvane's popover window of that title is the active window. The popover asks for the
// keyboard once it has seen itself mapped, which may be after it shows: a switch made before that
// switches away from nothing.
bool popoverIsActive(const char* title) {
    const QString info = QString::fromStdString(runCommand({"xwininfo", "-name", title}));
    const auto id = QRegularExpression(R"(Window id: (0x[0-9a-f]+))").match(info).captured(1);
    const std::string active = runCommand({"xdotool", "getactivewindow"});
    return !id.isEmpty() && id.toULong(nullptr, 16) == std::strtoul(active.c_str(), nullptr, 10);
}

std::string stackItem(const std::string& id, const std::string& name) {
    return R"({"id": ")" + id + R"(", "kind": {"stack": {"name": ")" + name +
           R"("}}, "badgeCount": 0, "children": []})";
}

// The stack's and the shelf's popovers close when another window becomes the active one from the
// keyboard alone, as the window manager's switching or another program does it: left open, they
// would stay above the window the user went to.
TEST_F(DockInputTest, aKeyboardSwitchToAnotherWindowClosesTheStackAndShelfPopovers) {
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(id, dockRecord(id, "Work", "bottom", true,
                             {stackItem("11111111-1111-4111-8111-111111111111", "Projects"),
                              widgetItem("22222222-2222-4222-8222-222222222222", R"({"shelf": {}})")}));
    ASSERT_NO_FATAL_FAILURE(startXterm());
    std::string terminal;
    ASSERT_TRUE(test::waitUntil([&] {
        terminal = runCommand({"xdotool", "search", "--onlyvisible", "--classname", "xterm"});
        return !terminal.empty();
    })) << "the terminal shows";
    const QString terminalId = QString::fromStdString(terminal.substr(0, terminal.find('\n')));
    xdotool({"mousemove", "960", "300"});
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow& dock = docks.front();
    const QPoint stack = stackTile(dock);
    const QPoint shelf = shelfTile(dock);

    xdotool({"mousemove", QString::number(stack.x()), QString::number(stack.y()), "click", "1"});
    ASSERT_TRUE(test::waitUntil([] { return popoverShows("Folder"); })) << "the stack's popover opens";
    ASSERT_TRUE(test::waitUntil([] { return popoverIsActive("Folder"); })) << "the stack's popover is active";
    screenshot("stack-popover-before-keyboard-switch.png");
    xdotool({"windowactivate", "--sync", terminalId});
    EXPECT_TRUE(test::waitUntil([] { return !popoverShows("Folder"); }))
        << "another program's activation closes the stack's popover";
    screenshot("stack-popover-after-keyboard-switch.png");

    xdotool({"mousemove", QString::number(shelf.x()), QString::number(shelf.y()), "click", "1"});
    ASSERT_TRUE(test::waitUntil([] { return popoverShows("Shelf"); })) << "the shelf's popover opens";
    ASSERT_TRUE(test::waitUntil([] { return popoverIsActive("Shelf"); })) << "the shelf's popover is active";
    screenshot("shelf-popover-before-alt-tab.png");
    // openbox's own switching: the window before it in the focus order, the terminal, comes back.
    xdotool({"key", "alt+Tab"});
    EXPECT_TRUE(test::waitUntil([] { return !popoverShows("Shelf"); }))
        << "the window manager's switching closes the shelf's popover";
    screenshot("shelf-popover-after-alt-tab.png");
}

// Where korvane's popover window of that title lies on the screen; absent while it is not mapped.
std::optional<QRect> popoverFrame(const char* title) {
    const QString info = QString::fromStdString(runCommand({"xwininfo", "-name", title}));
    if (!info.contains("IsViewable")) {
        return std::nullopt;
    }
    const auto number = [&](const char* label) {
        return QRegularExpression(QString(label) + R"(:\s+(-?\d+))").match(info).captured(1).toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                 number("Height"));
}

std::optional<QPoint> popoverAt(const char* title) {
    const auto frame = popoverFrame(title);
    return frame ? std::optional<QPoint>(frame->topLeft()) : std::nullopt;
}

// A dock that shows running applications grows when one starts and shrinks when it quits: the
// stack's and the shelf's popovers stay open meanwhile and move with their tiles.
TEST_F(DockInputTest, theStackAndShelfPopoversFollowTheirTilesAsTheDockGrowsAndShrinks) {
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    std::string record = dockRecord(id, "Work", "bottom", true,
                                    {stackItem("11111111-1111-4111-8111-111111111111", "Projects"),
                                     widgetItem("22222222-2222-4222-8222-222222222222", R"({"shelf": {}})")});
    const std::string hidden = R"("showUnpinnedRunningApps": false)";
    record.replace(record.find(hidden), hidden.size(), R"("showUnpinnedRunningApps": true)");
    writeDock(id, record);
    xdotool({"mousemove", "960", "300"});
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const int rowY = stackTile(docks.front()).y();
    // From the dock's left end: the stack's cell, then the shelf's tile of 2.2 icons.
    const struct {
        const char* title;
        int offset;
    } popovers[] = {{"Folder", endPadding + iconSize / 2},
                    {"Shelf", endPadding + iconSize + iconSpacing + iconSize * 11 / 10}};
    for (const auto& [title, offset] : popovers) {
        SCOPED_TRACE(title);
        const ClientWindow before = x_.docks().front();
        xdotool({"mousemove", QString::number(before.x + offset), QString::number(rowY), "click", "1"});
        ASSERT_TRUE(test::waitUntil([&] { return popoverShows(title); })) << "the popover opens";
        const QPoint opened = *popoverAt(title);

        // An application starts, minimized, so that no window takes the focus from the popover.
        ASSERT_NO_FATAL_FAILURE(startXterm(true));
        ASSERT_TRUE(test::waitUntil([&] { return x_.docks().front().width > before.width; }))
            << "the dock grows by the running xterm; " << xtermState();
        const ClientWindow grown = x_.docks().front();
        EXPECT_TRUE(test::waitUntil([&] {
            const auto now = popoverAt(title);
            return now && *now == opened + QPoint(grown.x - before.x, 0);
        })) << "the popover stays beside its tile";
        screenshot(QString("%1-popover-dock-grown.png").arg(title));

        xterm_.kill();
        xterm_.waitForFinished();
        ASSERT_TRUE(test::waitUntil([&] { return x_.docks().front().width == before.width; }))
            << "the dock shrinks as the xterm quits";
        EXPECT_TRUE(test::waitUntil([&] { return popoverAt(title) == opened; }))
            << "the popover stays beside its tile";
        EXPECT_TRUE(popoverShows(title));
        xdotool({"key", "Escape"});
        ASSERT_TRUE(test::waitUntil([&] { return !popoverShows(title); }));
    }
}

// An auto-hiding dock's reveal leaves a popover opened during or after it open (the dock's moves
// that close it are the ones korvane decides, not each step the window takes on screen), and the
// dock stays while the popover shows.
TEST_F(DockInputTest, aStackPopoverStaysThroughItsDocksRevealAndKeepsTheDockShown) {
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    std::string record = dockRecord(id, "Work", "bottom", true,
                                    {stackItem("11111111-1111-4111-8111-111111111111", "Projects")});
    const std::string always = R"("fullScreenVisibility": "alwaysVisible")";
    record.replace(record.find(always), always.size(),
                   R"("autoHide": true, "stayVisibleOnDesktop": false, )" + always);
    writeDock(id, record);
    xdotool({"mousemove", "200", "300"});
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const auto screenHeight = [&] { return QGuiApplication::primaryScreen()->geometry().height(); };
    const auto dockOnScreen = [&](bool onScreen) {
        const auto now = x_.docks();
        return now.size() == 1 && (now.front().y + now.front().height <= screenHeight()) == onScreen;
    };
    ASSERT_TRUE(test::waitUntil([&] { return dockOnScreen(false); })) << "the dock hides at first";

    // The pointer resting at the screen's bottom edge reveals it; the stack is clicked as soon as
    // the dock is wholly on screen, while it may still be sliding its last points.
    const int centre = docks.front().x + docks.front().width / 2;
    xdotool({"mousemove", QString::number(centre), QString::number(screenHeight() - 1)});
    ASSERT_TRUE(test::waitUntil([&] { return dockOnScreen(true); })) << "the dock reveals";
    const ClientWindow dock = x_.docks().front();
    const QPoint stack(dock.x + endPadding + iconSize / 2,
                       dock.y + dock.height - barThickness + crossPadding + iconSize / 2);
    xdotool({"mousemove", QString::number(stack.x()), QString::number(stack.y()), "click", "1"});
    ASSERT_TRUE(test::waitUntil([] { return popoverShows("Folder"); })) << "the stack's popover opens";
    // The pointer stays on the dock: the popover stays open once the reveal is over.
    const QRect rest = QRect(dock.x, screenHeight() - 8 - dock.height, dock.width, dock.height);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto now = x_.docks();
        return now.size() == 1 && now.front().y == rest.y();
    })) << "the reveal ends at the dock's rest frame";
    ASSERT_TRUE(popoverShows("Folder")) << "the reveal leaves the popover open";
    screenshot("auto-hiding-dock-stack-popover.png");

    // The pointer leaves the dock: while the popover shows, the user may be on the way to it, so
    // the dock stays well past its hide delay; a click elsewhere closes the popover, and then the
    // dock slides away.
    xdotool({"mousemove", "200", "300"});
    EXPECT_FALSE(test::waitUntil([&] { return dockOnScreen(false); }, std::chrono::seconds(2)))
        << "the dock stays while its popover shows";
    EXPECT_TRUE(popoverShows("Folder"));
    xdotool({"click", "1"});
    EXPECT_TRUE(test::waitUntil([] { return !popoverShows("Folder"); })) << "a click elsewhere closes it";
    ASSERT_TRUE(test::waitUntil([&] { return dockOnScreen(false); })) << "then the dock hides";
    screenshot("auto-hiding-dock-hidden-popover-closed.png");
}

// Moves the pointer from `from` to `to` in small steps, as a hand glides it, lets it rest there a
// moment as a person does before clicking, and clicks `button`.
void glideAndClick(QPoint from, QPoint to, int button) {
    QStringList arguments;
    constexpr int steps = 12;
    for (int step = 1; step <= steps; ++step) {
        const QPoint at = from + (to - from) * step / steps;
        arguments << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep"
                  << "0.02";
    }
    arguments << "sleep"
              << "0.4"
              << "click" << QString::number(button);
    xdotool(arguments);
}

// The name of the dock's first item, a stack, as its record holds it.
QString firstStackName(const QString& record) {
    const QJsonArray items = QJsonDocument::fromJson(record.toUtf8()).object()["items"].toArray();
    return items.isEmpty() ? QString() : items[0]["kind"]["stack"]["name"].toString();
}

// A click inside a stack's or the shelf's popover keeps it open, the pointer glided in and resting
// first as a hand moves it, with a terminal active behind the popover: the window manager makes
// the popover active at the press, which is no other window made active. Each click into the
// stack's popover, on its name field or on an empty spot, is followed by a letter and Return,
// which rename the stack only while the popover shows.
TEST_F(DockInputTest, clicksInsideTheStackAndShelfPopoversKeepThemOpen) {
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(id, dockRecord(id, "Work", "bottom", true,
                             {stackItem("11111111-1111-4111-8111-111111111111", "Projects"),
                              widgetItem("22222222-2222-4222-8222-222222222222", R"({"shelf": {}})")}));
    ASSERT_NO_FATAL_FAILURE(startXterm());
    xdotool({"mousemove", "960", "300"});
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow& dock = docks.front();
    const QPoint stack = stackTile(dock);
    const QPoint shelf = shelfTile(dock);
    // The popovers' padding: the empty strip along their left side.
    constexpr int padding = 14;

    xdotool({"mousemove", QString::number(stack.x()), QString::number(stack.y()), "click", "1"});
    ASSERT_TRUE(test::waitUntil([] { return popoverShows("Folder"); })) << "the stack's popover opens";
    const QRect folder = *popoverFrame("Folder");
    // Past the end of the name, left of the count.
    const QPoint field(folder.left() + padding + 110, folder.top() + padding + 9);
    const QPoint emptySpot(folder.left() + padding / 2, folder.center().y());
    // The bare desktop right of the popover, where each glide starts.
    const QPoint away(folder.right() + 200, folder.center().y());
    QString name = "Projects";
    for (int round = 0; round < 10; ++round) {
        for (const auto& [what, at] :
             {std::pair{"the name field", field}, std::pair{"an empty spot", emptySpot}}) {
            glideAndClick(away, at, 1);
            xdotool({"key", "a", "Return"});
            name += 'a';
            ASSERT_TRUE(test::waitUntil([&] { return firstStackName(record(id)) == name; }))
                << "a click on " << what << " in round " << round + 1
                << " closed the popover: the stack is named " << firstStackName(record(id)).toStdString();
        }
    }
    screenshot("stack-popover-after-clicks-inside.png");
    xdotool({"key", "Escape"});
    ASSERT_TRUE(test::waitUntil([] { return !popoverShows("Folder"); }));

    xdotool({"mousemove", QString::number(shelf.x()), QString::number(shelf.y()), "click", "1"});
    ASSERT_TRUE(test::waitUntil([] { return popoverShows("Shelf"); })) << "the shelf's popover opens";
    const QRect shelfPopover = *popoverFrame("Shelf");
    for (int round = 0; round < 10; ++round) {
        glideAndClick(away, QPoint(shelfPopover.left() + padding / 2, shelfPopover.center().y()), 1);
        EXPECT_FALSE(test::waitUntil([] { return !popoverShows("Shelf"); }, std::chrono::seconds(1)))
            << "a click on an empty spot in round " << round + 1 << " closed the shelf's popover";
        xdotool({"mousemove", QString::number(away.x()), QString::number(away.y())});
        if (!popoverShows("Shelf")) {
            xdotool({"mousemove", QString::number(shelf.x()), QString::number(shelf.y()), "click", "1"});
            ASSERT_TRUE(test::waitUntil([] { return popoverShows("Shelf"); }));
        }
    }
    screenshot("shelf-popover-after-clicks-inside.png");
    // A click outside still closes it.
    glideAndClick(shelfPopover.center(), away, 1);
    EXPECT_TRUE(test::waitUntil([] { return !popoverShows("Shelf"); }));
}

// A right-click on the dock while one of its popovers shows closes the popover and opens the
// dock's menu in the same press, as it does with no popover.
TEST_F(DockInputTest, aRightClickOnTheDockWhileAPopoverShowsOpensTheDocksMenu) {
    const std::string id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    writeDock(id, dockRecord(id, "Work", "bottom", true,
                             {stackItem("11111111-1111-4111-8111-111111111111", "Projects"),
                              widgetItem("22222222-2222-4222-8222-222222222222", R"({"shelf": {}})")}));
    xdotool({"mousemove", "960", "300"});
    const auto docks = startKorvane(1);
    ASSERT_EQ(docks.size(), 1U);
    const ClientWindow& dock = docks.front();
    const struct {
        const char* title;
        QPoint tile;
    } popovers[] = {{"Folder", stackTile(dock)}, {"Shelf", shelfTile(dock)}};
    for (const auto& [title, tile] : popovers) {
        SCOPED_TRACE(title);
        xdotool({"mousemove", QString::number(tile.x()), QString::number(tile.y()), "click", "1"});
        ASSERT_TRUE(test::waitUntil([&] { return popoverShows(title); })) << "the popover opens";
        // On the bar's end, beside the stack.
        glideAndClick(*popoverAt(title), QPoint(dock.x + endPadding / 2, stackTile(dock).y()), 3);
        EXPECT_TRUE(test::waitUntil([&] { return menuShows() && !popoverShows(title); }))
            << "menu: " << menuShows() << ", popover: " << popoverShows(title);
        screenshot(QString("dock-menu-after-%1-popover.png").arg(title));
        xdotool({"key", "Escape"});
        ASSERT_TRUE(test::waitUntil([&] { return !menuShows(); }));
    }
}

} // namespace
} // namespace korvane
