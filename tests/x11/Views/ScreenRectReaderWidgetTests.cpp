#include "EventLoopWait.hpp"
#include "Platform/QtScheduler.hpp"
#include "Screenshots.hpp"
#include "Views/ScreenRectReaderWidget.hpp"
#include "X11Test.hpp"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <xcb/xcb.h>

namespace korvane {
namespace {

using test::waitUntil;

// Where the server has the top-left corner of `window`'s client area: Qt learns of the window
// manager's placement only later.
QPoint serverOrigin(const QWidget& window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(window.winId()), root, 0, 0), nullptr);
    const QPoint at = origin != nullptr ? QPoint(origin->dst_x, origin->dst_y) : QPoint(-1, -1);
    std::free(origin);
    xcb_disconnect(c);
    return at;
}

// Whether the window manager has taken `window` in and shown it: put it in a frame of its own and
// mapped that frame. It frames the window where the window asked to be and only then places the
// frame and maps it, so a framed window that cannot be seen yet is still to move.
bool framed(const QWidget& window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const bool inFrame = tree != nullptr && tree->parent != root && attributes != nullptr &&
                         attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    std::free(tree);
    xcb_disconnect(c);
    return inFrame;
}

// A red panel at (30, 40) in a window, with a reader over it.
class ScreenRectReaderWidgetTest : public test::X11Test {
protected:
    void SetUp() override {
        window.setWindowTitle("Reader");
        window.resize(400, 300);
        panel = new QWidget(&window);
        panel->setGeometry(30, 40, 200, 100);
        QPalette red = panel->palette();
        red.setColor(QPalette::Window, Qt::red);
        panel->setPalette(red);
        panel->setAutoFillBackground(true);
        reader = new ScreenRectReaderWidget(ScreenRectReader(binding(written), loop), panel);
    }

    static ScreenRectReader::Binding binding(std::vector<Rect>& into) {
        return [&into](const Rect& rect) { into.push_back(rect); };
    }
    // The panel's rectangle as the server places it, in the bottom-left global space.
    Rect panelOnServer() const {
        const QPoint topLeft = serverOrigin(window) + panel->pos();
        const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
        return Rect(topLeft.x(), screenHeight - topLeft.y() - panel->height(), panel->width(),
                    panel->height());
    }
    // Qt knows where the window manager placed the window: its window and the panel in it.
    bool placed() const {
        const QPoint server = serverOrigin(window);
        return window.isVisible() && framed(window) && window.geometry().topLeft() == server &&
               panel->mapToGlobal(QPoint()) == server + panel->pos();
    }
    // Runs the loop until what is posted now has run.
    void nextTurns() {
        bool ran = false;
        loop.post([&] { ran = true; });
        ASSERT_TRUE(waitUntil([&] { return ran; }));
    }

    QtScheduler loop;
    std::vector<Rect> written;
    QWidget window;
    QWidget* panel = nullptr;
    ScreenRectReaderWidget* reader = nullptr;
};

TEST_F(ScreenRectReaderWidgetTest, reportsThePanelsGlobalRectangleOnALaterTurnAfterEachLayoutAndUpdate) {
    nextTurns();
    EXPECT_TRUE(written.empty()) << "not in a shown window yet";
    EXPECT_EQ(reader->geometry(), panel->rect()) << "it fills the panel";

    window.show();
    EXPECT_TRUE(written.empty()) << "never inside the pass that measured it";
    ASSERT_TRUE(waitUntil([&] { return !written.empty(); })) << "coming into the window reports";
    ASSERT_TRUE(waitUntil([&] { return placed(); }));
    nextTurns(); // what was reported before the placement is written

    // An update reports, also an unchanged rectangle, and always on a later turn.
    for (int i = 0; i < 2; ++i) {
        const std::size_t before = written.size();
        reader->updateReader(ScreenRectReader(binding(written), loop));
        EXPECT_EQ(written.size(), before);
        nextTurns();
        ASSERT_EQ(written.size(), before + 1);
        EXPECT_EQ(written.back(), panelOnServer());
    }

    // A layout: the panel grows; the reader follows it and reports its new area.
    panel->setGeometry(50, 60, 250, 120);
    nextTurns();
    EXPECT_EQ(reader->geometry(), panel->rect());
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), panelOnServer());
    EXPECT_EQ(written.back().size, (Size{250, 120}));

    // Moving the window is no layout: the next report is the next update's, with the new place.
    const Rect beforeMove = panelOnServer();
    const std::size_t reports = written.size();
    window.move(window.pos() + QPoint(70, 50));
    ASSERT_TRUE(waitUntil([&] { return placed() && panelOnServer() != beforeMove; }));
    std::vector<Rect> newest;
    reader->updateReader(ScreenRectReader(binding(newest), loop));
    nextTurns();
    EXPECT_EQ(written.size(), reports) << "the move reported, or the old binding still hears";
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest.back(), panelOnServer());
    EXPECT_EQ(newest.back().origin.x, beforeMove.origin.x + 70);
    EXPECT_EQ(newest.back().origin.y, beforeMove.origin.y - 50) << "y grows upwards";

    // The reader draws nothing over the panel and takes no click away from it.
    EXPECT_TRUE(reader->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTemporaryDir shots;
    const QPoint inside = serverOrigin(window) + panel->geometry().center();
    const QImage shot =
        test::screenshotOfScreenShowing(shots.path(), "screen-rect-reader.png", [&](const QImage& image) {
            return image.pixel(inside) == qRgb(255, 0, 0);
        });
    EXPECT_EQ(shot.pixel(inside), qRgb(255, 0, 0));
}

} // namespace
} // namespace korvane
