#include "AccessibilityBus.hpp"
#include "Compositor.hpp"
#include "EventLoopWait.hpp"
#include "KnownColours.hpp"
#include "KorvaneEnvironment.hpp"
#include "Screenshots.hpp"
#include "X11Test.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

constexpr const char* xtermEntry = "/usr/share/applications/debian-xterm.desktop";
constexpr const char* previewWindowName = "Korvane Window Previews";
// The default style's bottom dock: icons of 44 points after a 14-point end padding, the bar 66
// high with 8 points above the icon.
constexpr int iconSize = 44;
constexpr int endPadding = 14;
constexpr int crossPadding = 8;
constexpr int barThickness = iconSize + 6 + 2 * crossPadding;
// Cards in the panel: padded 12, 220 × 160 each with a 28-high title bar, 10 apart.
constexpr int panelPadding = 12;
constexpr int cardWidth = 220;
constexpr int cardHeight = 160;
constexpr int titleBarHeight = 28;
constexpr int cardSpacing = 10;

struct WindowPlace {
    qulonglong id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30'000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Where the X server has the named window, as xwininfo reads it; absent when there is none.
std::optional<WindowPlace> findWindow(const QString& name) {
    const QString info = run("xwininfo", {"-name", name});
    const auto id = QRegularExpression("Window id: (0x[0-9a-f]+)").match(info);
    if (!id.hasMatch()) {
        return std::nullopt;
    }
    auto number = [&](const char* label) {
        return QRegularExpression(QString(label) + R"(:\s+(-?\d+))").match(info).captured(1).toInt();
    };
    WindowPlace place;
    place.id = id.captured(1).toULongLong(nullptr, 16);
    place.x = number("Absolute upper-left X");
    place.y = number("Absolute upper-left Y");
    place.width = number("Width");
    place.height = number("Height");
    place.viewable = info.contains("IsViewable");
    return place;
}

qulonglong activeWindow() {
    const auto match =
        QRegularExpression("# (0x[0-9a-f]+)").match(run("xprop", {"-root", "_NET_ACTIVE_WINDOW"}));
    return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : 0;
}

void xdotool(const QStringList& arguments) {
    QProcess::execute("xdotool", arguments);
}

bool differ(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
           std::abs(qBlue(a) - qBlue(b)) > tolerance;
}

class WindowPreviewTest : public test::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xterm", "xwininfo", "xprop", "xdotool", "import"}));
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(QDir().mkpath(home_.filePath("data/Korvane/docks")));
        ASSERT_TRUE(test::completeOnboarding(home_));
    }

    void TearDown() override {
        for (auto& process : processes_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = test::korvaneEnvironment(home_, "xcb");
        if (debugLog_) {
            environment.insert("KORVANE_DEBUG", "1");
        }
        return environment;
    }

    // `log`: where the process's standard error goes as it comes, besides this process's.
    QProcess& start(const QString& program, const QStringList& arguments, std::string* log = nullptr) {
        auto& process = *processes_.emplace_back(std::make_unique<QProcess>());
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        if (log != nullptr) {
            test::forwardLog(process, *log);
        }
        process.start(program, arguments);
        return process;
    }

    // An xterm started from its desktop entry, as a desktop's launcher records it, with a title of
    // its own and a bright background so its image is easy to tell from an empty one.
    WindowPlace startXterm(const QString& title, const QString& geometry,
                           const QString& background = "#f0c020") {
        start("sh", {"-c", QString("GIO_LAUNCHED_DESKTOP_FILE=%1 GIO_LAUNCHED_DESKTOP_FILE_PID=$$ exec xterm "
                                   "-title %2 -bg '%4' -fg black -geometry %3 -e 'echo %2; exec sleep 600'")
                               .arg(xtermEntry, title, geometry, background)});
        std::optional<WindowPlace> place;
        EXPECT_TRUE(test::waitUntil([&] { return (place = findWindow(title)) && place->viewable; }));
        return place.value_or(WindowPlace{});
    }

    // A dock record holding the xterm's entry on `edge`; `behavior` adds keys to its behaviour.
    void writeDock(const std::string& id, const std::string& edge, const std::string& behavior = "") {
        const std::string record =
            R"({"id": ")" + id +
            R"(", "name": "Work", "frame": {"x": 0, "y": 0, "width": 400, "height": 72}, )"
            R"("dockEdge": ")" +
            edge + R"(", "behavior": {"fullScreenVisibility": "alwaysVisible")" + behavior +
            R"(}, "showOnAllSpaces": true, "isFloating": false, "showUnpinnedRunningApps": false, )"
            R"("items": [{"id": "11111111-1111-4111-8111-111111111111", "kind": {"app": {"bundleURL": "file://)" +
            std::string(xtermEntry) + R"("}}, "badgeCount": 0, "children": []}]})";
        QFile file(home_.filePath(QString::fromStdString("data/Korvane/docks/" + id + ".json")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(record.data(), static_cast<qint64>(record.size()));
    }

    // korvane with one bottom dock holding the xterm's entry; the dock's window once it shows.
    WindowPlace startKorvane(std::string* log = nullptr) {
        writeDock("6B29FC40-CA47-1067-B31D-00DD010662DA", "bottom");
        start(KORVANE_EXECUTABLE, {}, log);
        std::optional<WindowPlace> dock;
        EXPECT_TRUE(test::waitUntil([&] { return (dock = findWindow("Korvane Dock")) && dock->viewable; }));
        return dock.value_or(WindowPlace{});
    }

    // The centre of the dock's first icon, the xterm's, on the screen.
    static QPoint firstIcon(const WindowPlace& dock) {
        return {dock.x + endPadding + iconSize / 2,
                dock.y + dock.height - barThickness + crossPadding + iconSize / 2};
    }

    // Rests the pointer on `icon` until the preview panel opens; the panel's window, absent when
    // it does not open.
    std::optional<WindowPlace> previewsOver(QPoint icon) {
        xdotool({"mousemove", QString::number(icon.x()), QString::number(icon.y())});
        std::optional<WindowPlace> panel;
        if (!test::waitUntil([&] { return (panel = findWindow(previewWindowName)) && panel->viewable; })) {
            return std::nullopt;
        }
        return panel;
    }

    // A screenshot taken with the pointer resting on the panel's edge, where it keeps the panel open
    // without hovering a card.
    QImage screenshotOfPanel(const WindowPlace& panel, const QString& name) {
        xdotool({"mousemove", QString::number(panel.x + panel.width / 2), QString::number(panel.y + 4)});
        return screenshot(name);
    }

    QImage screenshot(const QString& name) { return test::screenshotOfScreen(home_.path(), name); }

    QTemporaryDir home_;
    // What a korvane started with its log kept has written to its standard error.
    std::string log_;
    // Whether korvane started from now on writes its debug lines too.
    bool debugLog_ = false;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(WindowPreviewTest, hoveringAnXtermEntryShowsItsWindowsAndTheCardsFocusAndClose) {
    const WindowPlace alpha = startXterm("alpha", "40x10+100+100");
    const WindowPlace beta = startXterm("beta", "40x10+500+100");
    const WindowPlace dock = startKorvane();
    ASSERT_GT(dock.width, 0);

    // Rest on the xterm's icon: the preview panel opens above it.
    const QPoint icon = firstIcon(dock);
    const int iconX = icon.x();
    const int iconY = icon.y();
    std::optional<WindowPlace> panel = previewsOver(icon);
    ASSERT_TRUE(panel) << "no preview window";
    // Two cards side by side, centred over the icon, above the dock.
    EXPECT_EQ(panel->width, 2 * cardWidth + cardSpacing + 2 * panelPadding);
    EXPECT_EQ(panel->height, cardHeight + 2 * panelPadding);
    EXPECT_NEAR(panel->x + panel->width / 2, iconX, 2);
    EXPECT_LT(panel->y + panel->height, dock.y + dock.height - barThickness);

    // Thumbnails arrive after the cards: wait until the first card shows the xterm's yellow.
    const int thumbTop = panel->y + panelPadding + titleBarHeight;
    QImage shot;
    auto yellowPixels = [&](int card) {
        int count = 0;
        const int left = panel->x + panelPadding + card * (cardWidth + cardSpacing);
        for (int y = thumbTop + 4; y < thumbTop + cardHeight - titleBarHeight - 4; y += 3) {
            for (int x = left + 4; x < left + cardWidth - 4; x += 3) {
                const QRgb pixel = shot.pixel(x, y);
                count += !differ(pixel, qRgb(0xf0, 0xc0, 0x20), 40) ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_TRUE(test::waitUntil([&] {
        shot = screenshotOfPanel(*panel, "preview.png");
        return !shot.isNull() && yellowPixels(0) > 200 && yellowPixels(1) > 200;
    })) << "the cards' thumbnails show the xterms";

    // A click on the first card's thumbnail brings that xterm to the front and hides the panel.
    const int firstCardX = panel->x + panelPadding + cardWidth / 2;
    xdotool({"mousemove", QString::number(firstCardX), QString::number(thumbTop + 60), "click", "1"});
    EXPECT_TRUE(test::waitUntil([&] {
        const qulonglong active = activeWindow();
        return active != 0 && (active == alpha.id || active == beta.id);
    }));
    EXPECT_TRUE(test::waitUntil([&] {
        const auto now = findWindow(previewWindowName);
        return !now || !now->viewable;
    })) << "the panel hides after a pick";

    // Open it again and close the other xterm from its card's close button.
    xdotool({"mousemove", QString::number(iconX + 1), QString::number(iconY)});
    panel = previewsOver(icon);
    ASSERT_TRUE(panel);
    const int secondCardRight = panel->x + panelPadding + 2 * cardWidth + cardSpacing;
    const int closeX = secondCardRight - 8 - 9;
    const int closeY = panel->y + panelPadding + titleBarHeight / 2;
    xdotool({"mousemove", QString::number(closeX), QString::number(closeY), "click", "1"});
    // Which card is which depends on the list's order; one of the two xterms goes.
    EXPECT_TRUE(test::waitUntil([&] { return !findWindow("alpha") || !findWindow("beta"); }))
        << "closing from the card closes its xterm";
}

// A dock kept over full-screen windows opens its previews over the focused full-screen window too,
// which the window manager stacks above every window it manages, with and without a compositor.
TEST_F(WindowPreviewTest, aDockKeptOverAFullScreenWindowShowsItsPreviewsAboveIt) {
    const QRgb fullScreen = qRgb(0xf0, 0xc0, 0x20);
    const WindowPlace xterm = startXterm("full", "40x10+300+100");
    const WindowPlace dock = startKorvane();
    ASSERT_GT(dock.width, 0);
    const QString id = QString::number(xterm.id);
    QProcess::execute("wmctrl", {"-i", "-a", id});
    QProcess::execute("wmctrl", {"-i", "-r", id, "-b", "add,fullscreen"});
    ASSERT_TRUE(test::waitUntil([&] {
        const auto now = findWindow("full");
        return activeWindow() == xterm.id && now && now->width >= 1800;
    })) << "the xterm is full screen and active";
    const QPoint icon = firstIcon(dock);
    const QPoint bar(dock.x + dock.width / 2, dock.y + dock.height - crossPadding / 2);
    std::optional<test::ChildProcess> compositor;
    for (const bool composited : {false, true}) {
        const QString kind = composited ? "composited" : "plain";
        SCOPED_TRACE(kind.toStdString());
        if (composited) {
            std::string whyNot;
            compositor = test::startCompositor(whyNot);
            ASSERT_TRUE(compositor) << whyNot;
        }
        ASSERT_FALSE(test::screenshotOfScreenShowing(
                         home_.path(), "dock-over-full-screen-" + kind + ".png",
                         [&](const QImage& shot) { return differ(shot.pixel(bar), fullScreen, 60); })
                         .isNull())
            << "the dock shows over the full-screen xterm";
        const auto panel = previewsOver(icon);
        ASSERT_TRUE(panel) << "no preview window";
        const QPoint surface(panel->x + panelPadding / 2, panel->y + panel->height / 2);
        QImage shot;
        EXPECT_TRUE(test::waitUntil([&] {
            shot = screenshotOfPanel(*panel, "preview-over-full-screen-" + kind + ".png");
            return !shot.isNull() && differ(shot.pixel(surface), fullScreen, 60);
        })) << "the panel shows above the full-screen xterm";
        // Away again, the panel closes, and the next round opens it anew.
        xdotool({"mousemove", "960", "300"});
        ASSERT_TRUE(test::waitUntil([&] {
            const auto now = findWindow(previewWindowName);
            return !now || !now->viewable;
        }));
    }
}

// A plain xterm keeps the title its program gives it, "xterm", like its application's name
// (XTerm): it is a real window all the same, and has its card.
TEST_F(WindowPreviewTest, aWindowTitledLikeItsApplicationHasItsCard) {
    start("sh", {"-c", QString("GIO_LAUNCHED_DESKTOP_FILE=%1 GIO_LAUNCHED_DESKTOP_FILE_PID=$$ SHELL=/bin/sh "
                               "exec xterm -bg '#f0c020' -fg black -geometry 40x10+100+100")
                           .arg(xtermEntry)});
    ASSERT_TRUE(test::waitUntil([&] {
        const auto place = findWindow("xterm");
        return place && place->viewable;
    }));
    const WindowPlace dock = startKorvane();
    ASSERT_GT(dock.width, 0);
    const std::optional<WindowPlace> panel = previewsOver(firstIcon(dock));
    ASSERT_TRUE(panel) << "no preview window";
    EXPECT_EQ(panel->width, cardWidth + 2 * panelPadding);
    // The card's thumbnail shows the xterm's yellow, where "No open windows" would stand.
    const int left = panel->x + panelPadding;
    const int top = panel->y + panelPadding + titleBarHeight;
    EXPECT_TRUE(test::waitUntil([&] {
        const QImage shot = screenshotOfPanel(*panel, "preview-default-title.png");
        int yellow = 0;
        for (int y = top + 4; !shot.isNull() && y < top + cardHeight - titleBarHeight - 4; y += 3) {
            for (int x = left + 4; x < left + cardWidth - 4; x += 3) {
                yellow += differ(shot.pixel(x, y), qRgb(0xf0, 0xc0, 0x20), 40) ? 0 : 1;
            }
        }
        return yellow > 200;
    })) << "the card shows the xterm";
}

// A plain xterm minimized before korvane ever saw it has no image to show, and its title is its
// application's: it keeps its card however often its capture fails, and the card brings it back.
TEST_F(WindowPreviewTest, aMinimizedWindowTitledLikeItsApplicationKeepsItsCardWithoutAnImage) {
    start("sh", {"-c", QString("GIO_LAUNCHED_DESKTOP_FILE=%1 GIO_LAUNCHED_DESKTOP_FILE_PID=$$ SHELL=/bin/sh "
                               "exec xterm -iconic -bg '#f0c020' -fg black -geometry 40x10+100+100")
                           .arg(xtermEntry)});
    std::optional<WindowPlace> xterm;
    ASSERT_TRUE(test::waitUntil([&] { return (xterm = findWindow("xterm")).has_value(); }));
    ASSERT_TRUE(test::waitUntil([&] {
        return run("xprop", {"-id", QString::number(xterm->id), "_NET_WM_STATE"})
            .contains("_NET_WM_STATE_HIDDEN");
    })) << "the window manager keeps the xterm minimized";
    debugLog_ = true; // each failed pass shows in the debug lines
    const WindowPlace dock = startKorvane(&log_);
    ASSERT_GT(dock.width, 0);
    const std::optional<WindowPlace> panel = previewsOver(firstIcon(dock));
    ASSERT_TRUE(panel) << "no preview window";
    EXPECT_EQ(panel->width, cardWidth + 2 * panelPadding);

    // Well past the second failed capture, by korvane's own account of them.
    const auto count = [&](const std::string& line) {
        std::size_t found = 0;
        for (std::size_t at = log_.find(line); at != std::string::npos; at = log_.find(line, at + 1)) {
            ++found;
        }
        return found;
    };
    const std::string id = std::to_string(xterm->id);
    ASSERT_TRUE(
        test::waitUntil([&] { return count("CGWindowListCreateImage returned nil for window " + id) >= 4; },
                        std::chrono::seconds(30)))
        << "its capture fails on pass after pass";
    EXPECT_EQ(count("All capture paths failed for window " + id + "."), 1u) << "told once, not at every pass";
    screenshotOfPanel(*panel, "preview-minimized.png");
    const int thumbTop = panel->y + panelPadding + titleBarHeight;
    xdotool({"mousemove", QString::number(panel->x + panelPadding + cardWidth / 2),
             QString::number(thumbTop + 60), "click", "1"});
    EXPECT_TRUE(test::waitUntil([&] {
        const auto now = findWindow("xterm");
        return now && now->viewable;
    })) << "its card brings the xterm back";
}

// An opaque window's image shows in its own colours whether or not a compositing manager blends
// the translucent panel the cards are drawn in.
class WindowPreviewColourTest : public WindowPreviewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WindowPreviewColourTest, theCardsShowOpaqueWindowsInTheirOwnColours) {
    std::optional<test::ChildProcess> compositor;
    if (GetParam()) {
        std::string whyNot;
        compositor = test::startCompositor(whyNot);
        ASSERT_TRUE(compositor) << whyNot;
    }
    for (std::size_t i = 0; i < test::knownColours.size(); ++i) {
        const char* colour = test::knownColours[i].name;
        startXterm(colour, QString("40x10+%1+100").arg(100 + 400 * i), colour);
    }
    const WindowPlace dock = startKorvane();
    ASSERT_GT(dock.width, 0);
    const std::optional<WindowPlace> panel = previewsOver(firstIcon(dock));
    ASSERT_TRUE(panel) << "no preview window";

    // The middle of each card's thumbnail, away from the xterm's text and cursor; the list's order
    // decides which card shows which window.
    const int thumbMiddle = panel->y + panelPadding + titleBarHeight + (cardHeight - titleBarHeight) / 2;
    std::string missing;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const QImage shot =
                screenshotOfPanel(*panel, GetParam() ? "preview-composited.png" : "preview.png");
            std::vector<QRgb> seen;
            for (int card = 0; card < 2 && !shot.isNull(); ++card) {
                seen.push_back(shot.pixel(
                    panel->x + panelPadding + card * (cardWidth + cardSpacing) + cardWidth / 2, thumbMiddle));
            }
            missing = test::knownColoursMissing(seen);
            return missing.empty();
        },
        std::chrono::seconds(30)))
        << "the cards' thumbnails: " << missing;
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowPreviewColourTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "composited" : "notComposited"; });

// Beyond the panel's rounded corners the screen shows the window beneath: without a compositor the
// panel's window is cut to its shape (as the docks are) and its surface is opaque, with one its
// corners are transparent and its surface translucent, and a compositor that goes while the panel
// shows leaves it cut and opaque at once.
TEST_F(WindowPreviewTest, beyondThePanelsRoundedCornersTheWindowBeneathShowsWithOrWithoutACompositor) {
    const QRgb beneath = qRgb(0xf0, 0xc0, 0x20);
    // Under the whole panel, which opens above the dock at the bottom of the screen.
    startXterm("beneath", "300x78+0+0", "#f0c020");
    const WindowPlace dock = startKorvane();
    ASSERT_GT(dock.width, 0);
    std::optional<WindowPlace> panel;
    // The panel's four corners, a pixel in from each side, and a point of its surface.
    const auto corners = [&] {
        return std::vector<QPoint>{{panel->x + 1, panel->y + 1},
                                   {panel->x + panel->width - 2, panel->y + 1},
                                   {panel->x + 1, panel->y + panel->height - 2},
                                   {panel->x + panel->width - 2, panel->y + panel->height - 2}};
    };
    const auto showsBeneathAtTheCorners = [&](const QImage& shot) {
        const auto points = corners();
        return !shot.isNull() && std::all_of(points.begin(), points.end(), [&](const QPoint& corner) {
            return !differ(shot.pixel(corner), beneath, 30);
        });
    };
    const auto drawn = [&](const QImage& shot) {
        return differ(shot.pixel(panel->x + panelPadding / 2, panel->y + panel->height / 2), beneath, 60);
    };
    const auto describe = [&](const QImage& shot) {
        QString text;
        for (const QPoint& corner : corners()) {
            text += QString(" %1,%2 is #%3")
                        .arg(corner.x())
                        .arg(corner.y())
                        .arg(shot.pixel(corner) & 0xFFFFFF, 6, 16, QChar(u'0'));
        }
        return text.toStdString();
    };
    // How far the panel's surface, beside the cards, leans towards the yellow beneath: a grey
    // window colour has as much blue as red.
    const auto yellowness = [&](const QImage& shot) {
        const QRgb surface = shot.pixel(panel->x + panelPadding / 2, panel->y + panel->height / 2);
        return qRed(surface) - qBlue(surface);
    };
    // With a compositor the surface is the translucent material, the window beneath showing
    // through; without one, the opaque window colour.
    const auto check = [&](const QString& name, bool translucent) {
        QImage shot;
        const bool shows = test::waitUntil([&] {
            shot = screenshotOfPanel(*panel, name);
            return showsBeneathAtTheCorners(shot) && drawn(shot) && (yellowness(shot) > 20) == translucent;
        });
        EXPECT_TRUE(shows) << "the panel's corners:" << describe(shot)
                           << "; the surface's red exceeds its blue by "
                           << (shot.isNull() ? 0 : yellowness(shot));
        EXPECT_FALSE(shot.isNull() || !drawn(shot)) << "the panel is drawn";
    };

    panel = previewsOver(firstIcon(dock));
    ASSERT_TRUE(panel) << "no preview window";
    {
        SCOPED_TRACE("without a compositor");
        check("preview-corners.png", false);
    }

    std::string whyNot;
    std::optional<test::ChildProcess> compositor = test::startCompositor(whyNot);
    ASSERT_TRUE(compositor) << whyNot;
    xdotool({"mousemove", "960", "200"});
    ASSERT_TRUE(test::waitUntil([&] {
        const auto now = findWindow(previewWindowName);
        return !now || !now->viewable;
    })) << "the panel hides when the pointer leaves";
    panel = previewsOver(firstIcon(dock));
    ASSERT_TRUE(panel) << "no preview window";
    {
        SCOPED_TRACE("with a compositor");
        check("preview-corners-composited.png", true);
    }

    // The pointer stays on the panel, which stays open while the compositor goes.
    compositor->stop();
    {
        SCOPED_TRACE("after the compositor went");
        check("preview-corners-compositor-gone.png", false);
    }
}

// Every window named `name` that is mapped, where the X server has it on the screen.
std::vector<WindowPlace> findWindows(const QString& name) {
    std::vector<WindowPlace> found;
    const QRegularExpression line(R"((0x[0-9a-f]+) ")" + QRegularExpression::escape(name) +
                                  R"(":.*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)");
    for (const QString& text : run("xwininfo", {"-root", "-tree"}).split('\n')) {
        if (const auto match = line.match(text); match.hasMatch()) {
            found.push_back({match.captured(1).toULongLong(nullptr, 16), match.captured(4).toInt(),
                             match.captured(5).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                             true});
        }
    }
    return found;
}

QPoint pointerLocation() {
    const auto match =
        QRegularExpression(R"(x:(-?\d+) y:(-?\d+))").match(run("xdotool", {"getmouselocation"}));
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

// The preview opens beside an icon-sized square at the point where the pointer entered the icon,
// on the dock's inner side, 12 points beyond it: on a top and on a left dock, the pointer put onto
// the icon from far away by a warp (which no input device reports) and by a jump of the input
// devices. An auto-hiding dock elsewhere reads the pointer all the while.
TEST_F(WindowPreviewTest, thePreviewOpensBesideWhereThePointerEnteredTheIcon) {
    startXterm("alpha", "40x10+600+400");
    writeDock("6B29FC40-CA47-1067-B31D-00DD010662DA", "top");
    writeDock("6B29FC40-CA47-1067-B31D-00DD010662DB", "left");
    writeDock("6B29FC40-CA47-1067-B31D-00DD010662DC", "bottom", R"(, "autoHide": true)");
    start(KORVANE_EXECUTABLE, {});
    std::optional<WindowPlace> top;
    std::optional<WindowPlace> left;
    // Each centred along its edge once korvane has placed it.
    ASSERT_TRUE(test::waitUntil([&] {
        top.reset();
        left.reset();
        for (const WindowPlace& dock : findWindows("Korvane Dock")) {
            if (dock.y < 100 && std::abs(dock.x + dock.width / 2 - 960) <= 2) {
                top = dock;
            } else if (dock.x < 100 && std::abs(dock.y + dock.height / 2 - 540) <= 2) {
                left = dock;
            }
        }
        return top && left;
    })) << "the top and the left dock show";
    constexpr int square = iconSize;
    constexpr int beyond = 12;
    const QPoint far(800, 700);
    const struct {
        const char* edge;
        QPoint entry; // a point of the first icon's row, away from its middle
    } docks[] = {{"top", {top->x + endPadding + 30, top->y + 30}},
                 {"left", {left->x + 30, left->y + endPadding + 16}}};
    for (const auto& [edge, entry] : docks) {
        for (const bool warp : {true, false}) {
            SCOPED_TRACE(std::string(edge) + (warp ? ", warped" : ", moved by the input devices"));
            xdotool({"mousemove", QString::number(far.x()), QString::number(far.y())});
            ASSERT_TRUE(test::waitUntil([&] {
                const auto now = findWindow(previewWindowName);
                return !now || !now->viewable;
            })) << "away from the docks, no preview shows";
            if (warp) {
                xdotool({"mousemove", QString::number(entry.x()), QString::number(entry.y())});
            } else {
                xdotool({"mousemove_relative", "--", QString::number(entry.x() - far.x()),
                         QString::number(entry.y() - far.y())});
            }
            const QPoint entered = pointerLocation();
            std::optional<WindowPlace> panel;
            ASSERT_TRUE(test::waitUntil([&] {
                return (panel = findWindow(previewWindowName)) && panel->viewable;
            })) << "no preview opens with the pointer at "
                << entered.x() << "," << entered.y();
            if (std::string(edge) == "top") {
                EXPECT_EQ(panel->y, entered.y() + square + beyond);
                EXPECT_NEAR(panel->x + panel->width / 2.0, entered.x(), 1);
            } else {
                EXPECT_EQ(panel->x, entered.x() + square + beyond);
                EXPECT_NEAR(panel->y + panel->height / 2.0, entered.y(), 1);
            }
            if (warp) {
                screenshot(QString("preview-beside-entry-%1.png").arg(edge));
            }
        }
    }
}

TEST_F(WindowPreviewTest, assistiveTechnologiesReadEachCardAndItsCloseButton) {
    std::string whyNot;
    const auto bus = test::AccessibilityBus::start(home_, whyNot);
    ASSERT_TRUE(bus) << whyNot;
    startXterm("alpha", "40x10+100+100");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const WindowPlace dock = startKorvane();
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    ASSERT_GT(dock.width, 0);
    const auto korvane = static_cast<pid_t>(processes_.back()->processId());

    const std::optional<WindowPlace> panel = previewsOver(firstIcon(dock));
    ASSERT_TRUE(panel) << "no preview window";
    // Keep it open: the pointer rests on the panel, away from the card.
    xdotool({"mousemove", QString::number(panel->x + 4), QString::number(panel->y + panel->height / 2)});

    // The card is a button named by its window, hinted by what it does, with the close button
    // inside it.
    std::vector<test::AccessibilityBus::Element> tree;
    const auto card = [&] {
        return std::find_if(tree.begin(), tree.end(), [](const auto& e) { return e.name == "alpha"; });
    };
    EXPECT_TRUE(test::waitUntil(
        [&] {
            tree = bus->tree(korvane);
            return card() != tree.end();
        },
        std::chrono::seconds(30)))
        << "no card named after the window among " << tree.size() << " elements";
    const auto found = card();
    ASSERT_NE(found, tree.end());
    EXPECT_EQ(found->role, "push button");
    // The application's name, then the hint: AT-SPI has no text value, so both are spoken as the
    // description.
    const std::string hint = ", Brings this window to the front";
    EXPECT_GT(found->description.size(), hint.size());
    EXPECT_TRUE(found->description.ends_with(hint)) << found->description;
    ASSERT_NE(std::next(found), tree.end());
    EXPECT_EQ(std::next(found)->role, "push button");
    EXPECT_EQ(std::next(found)->name, "Close");
    EXPECT_EQ(std::next(found)->depth, found->depth + 1);
}

} // namespace
} // namespace korvane
