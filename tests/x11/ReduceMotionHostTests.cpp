#include "EventLoopWait.hpp"
#include "Views/DockBarHarness.hpp"
#include "Views/DockBarWidget.hpp"
#include "Views/DockItemWidget.hpp"
#include "X11Test.hpp"
#include "Xsettingsd.hpp"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>

namespace korvane {
namespace {

using test::waitUntil;

// A dock bar of the desktop host on the test's X server, whose reduce-motion setting comes from a
// settings manager (xsettingsd) the test starts, changes and stops.
class ReduceMotionHostTest : public test::X11Test, protected test::DockBarHostHarness {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xsettingsd"}));
    }

    // Has the running manager (or a new one) publish `Gtk/EnableAnimations`.
    void publishAnimations(int enabled) {
        ASSERT_TRUE(manager.publish("Gtk/EnableAnimations " + std::to_string(enabled) + "\n"));
    }

    // Two rows: an application and a folder.
    void show() {
        const DockConfiguration config({
            .name = "Work",
            .showUnpinnedRunningApps = false,
            .items = {DockItem(DockItem::Kind::app(Url::fileUrl(redApplicationEntry())), std::nullopt,
                               std::nullopt),
                      DockItem(DockItem::Kind::file(Url::fileUrl("/usr/share", true)), std::nullopt,
                               std::nullopt)},
        });
        ASSERT_TRUE(registry_.addDock(config));
        showInBar(config);
    }

    const DockBarLayout::Row& row(std::size_t index) const { return bar_.currentLayout().rows.at(index); }
    DockItemWidget* rowWidget(std::size_t index) {
        for (auto* widget : bar_.findChildren<QWidget*>()) {
            auto* item = dynamic_cast<DockItemWidget*>(widget);
            if (item != nullptr && item->rowID() == row(index).id) {
                return item;
            }
        }
        return nullptr;
    }
    // The pointer comes onto a row.
    void hover(std::size_t index) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(rowWidget(index), &enter);
        bar_.refresh();
    }
    void click(std::size_t index) {
        const QPointF inside(10, 10);
        DockItemWidget* widget = rowWidget(index);
        QMouseEvent press(QEvent::MouseButtonPress, inside, widget->mapToGlobal(inside), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, inside, widget->mapToGlobal(inside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
        bar_.refresh();
    }
    bool isBouncing(std::size_t index) const { return state_->rows.at(row(index).id).cell->isBouncing; }

    test::Xsettingsd manager{data_.filePath("xsettingsd.conf").toStdString()};
};

TEST_F(ReduceMotionHostTest, theDesktopsAnimationsSettingStopsTheBarsSpringsAndBounceWhileItIsOff) {
    AccessibilityDisplay& display = platform_.accessibilityDisplay();
    EXPECT_FALSE(display.shouldReduceMotion()) << "no settings manager runs";
    ASSERT_NO_FATAL_FAILURE(show());
    const double side = row(0).cell->iconFrame.size.width;
    const double grown = side * registry_.docks->front().style.magnification;

    // A manager that comes while korvane runs and publishes animations off.
    ASSERT_NO_FATAL_FAILURE(publishAnimations(0));
    ASSERT_TRUE(waitUntil([&] { return display.shouldReduceMotion(); }));
    hover(0);
    EXPECT_FALSE(bar_.isFrameTimerRunning()) << "no spring runs";
    EXPECT_NEAR(row(0).cell->iconFrame.size.width, side, 0.5) << "the hovered icon does not grow";
    click(0);
    EXPECT_FALSE(isBouncing(0));
    EXPECT_FALSE(bar_.isFrameTimerRunning());

    // Animations switched on while korvane runs: the next hover springs, the next launch bounces.
    ASSERT_NO_FATAL_FAILURE(publishAnimations(1));
    ASSERT_TRUE(waitUntil([&] { return !display.shouldReduceMotion(); }));
    hover(1);
    EXPECT_TRUE(bar_.isFrameTimerRunning()) << "the hovered icon springs";
    ASSERT_TRUE(waitUntil([&] { return !bar_.isFrameTimerRunning(); }));
    EXPECT_NEAR(row(1).cell->iconFrame.size.width, grown, 0.5);
    click(0);
    EXPECT_TRUE(isBouncing(0));
    EXPECT_TRUE(bar_.isFrameTimerRunning());

    // Off again, then the manager goes: where none runs, motion is not reduced.
    ASSERT_NO_FATAL_FAILURE(publishAnimations(0));
    ASSERT_TRUE(waitUntil([&] { return display.shouldReduceMotion(); }));
    manager.stop();
    ASSERT_TRUE(waitUntil([&] { return !display.shouldReduceMotion(); }));
}

} // namespace
} // namespace korvane
