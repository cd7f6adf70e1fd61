#include "EventLoopWait.hpp"
#include "Views/DockBarHarness.hpp"
#include "Views/DockBarWidget.hpp"
#include "Views/DockItemWidget.hpp"
#include "Views/FrameClock.hpp"
#include "X11Test.hpp"

#include <QCoreApplication>
#include <QEnterEvent>

namespace korvane {
namespace {

using test::ChildProcess;
using test::waitUntil;

// A dock bar of the desktop host on the test's X server, holding the xterm that the test starts.
class RunningDotHostTest : public test::X11Test, protected test::DockBarHostHarness {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xterm"}));
    }

    const DockBarLayout::Row& row(std::size_t index) const { return bar_.currentLayout().rows.at(index); }

    // The pointer comes onto a row.
    void hover(std::size_t index) {
        for (auto* widget : bar_.findChildren<QWidget*>()) {
            auto* item = dynamic_cast<DockItemWidget*>(widget);
            if (item != nullptr && item->rowID() == row(index).id) {
                QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
                QCoreApplication::sendEvent(item, &enter);
            }
        }
        bar_.refresh();
    }
};

TEST_F(RunningDotHostTest, aRunningDotFadingAloneStepsAtAThirdOfThePaceAndAnythingElseMovingAtFull) {
    const DockConfiguration config({
        .name = "Work",
        .showUnpinnedRunningApps = false,
        .items = {DockItem(DockItem::Kind::app(Url::fileUrl("/usr/share/applications/debian-xterm.desktop")),
                           std::nullopt, std::nullopt)},
    });
    ASSERT_TRUE(registry_.addDock(config));
    showInBar(config);
    const FrameClock& clock = FrameClock::shared();
    EXPECT_FALSE(bar_.isFrameTimerRunning());

    // The xterm starts: laid out again, as the docks are whenever an application starts, the dock
    // fades the xterm's dot in, and nothing else moves.
    auto xterm = ChildProcess::start({"xterm", "-geometry", "40x10+300+100"});
    ASSERT_TRUE(xterm);
    ASSERT_TRUE(waitUntil([&] {
        bar_.setView(makeView(config));
        return bar_.isFrameTimerRunning();
    }));
    EXPECT_EQ(clock.pace(&bar_), FrameClock::Pace::everyThirdFrame);

    // The pointer comes onto the icon while the dot still fades: the icon grows at the full pace.
    hover(0);
    EXPECT_EQ(clock.pace(&bar_), FrameClock::Pace::everyFrame);
    ASSERT_TRUE(waitUntil([&] { return !bar_.isFrameTimerRunning(); }));
    ASSERT_TRUE(row(0).cell->runningDot);
    EXPECT_EQ(row(0).cell->runningDotOpacity, 1) << "the dot's last frame is drawn whole";
}

} // namespace
} // namespace korvane
