/*
 * Checks that the reader measures where its superview lies on screen and hands the rectangle to a
 * callback on a later turn of the loop. A fake host view stands in for the window system: the
 * tests set its superview, frame and window state, call the view's hooks by hand, and then run the
 * scheduler to let the writes through.
 */
#include "ManualScheduler.hpp"
#include "Views/ScreenRectReader.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// An invisible view in a window whose content starts at (100, 200) on screen.
class FakeHostView : public ScreenRectReader::HostView {
public:
    std::optional<Rect> superviewBounds() const override { return superview; }
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame) override { frame_ = frame; }
    Rect bounds() const override { return {0, 0, frame_.width(), frame_.height()}; }
    bool isInWindow() const override { return inWindow; }
    // With the frame at the origin, bounds of 80 × 40 come out as (100, 200, 80, 40), the
    // rectangle the first test expects.
    Rect screenRect(const Rect& bounds) const override {
        return bounds.offsetBy(100 + frame_.minX(), 200 + frame_.minY());
    }

    std::optional<Rect> superview;
    Rect frame_;
    bool inWindow = false;
};

class ScreenRectReaderTest : public ::testing::Test {
protected:
    // Declared before the reader, which is given it on construction.
    ManualScheduler loop;
    std::vector<Rect> written;
    ScreenRectReader reader{[this](const Rect& r) { written.push_back(r); }, loop};
    FakeHostView host;
};

TEST_F(ScreenRectReaderTest, ReportsTheSuperviewsAreaOnALaterTurnOnceInAWindow) {
    auto view = reader.makeNSView(host);
    host.superview = Rect(0, 0, 80, 40);
    host.frame_ = Rect(5, 5, 10, 10);
    view->viewDidMoveToSuperview();
    EXPECT_EQ(host.frame(), Rect(0, 0, 80, 40));

    view->layout(); // not in a window yet
    loop.runPending();
    EXPECT_TRUE(written.empty());

    host.inWindow = true;
    view->viewDidMoveToWindow();
    EXPECT_TRUE(written.empty()); // never inside the pass that measured it
    loop.runPending();
    EXPECT_EQ(written, (std::vector<Rect>{{100, 200, 80, 40}}));

    // Every layout and update writes, also the same rectangle.
    view->layout();
    reader.updateNSView(*view);
    loop.runPending();
    // One write from entering the window, one from the layout and one from the update.
    EXPECT_EQ(written.size(), 3u);
}

TEST_F(ScreenRectReaderTest, AReaderWithoutAreaReportsNothing) {
    auto view = reader.makeNSView(host);
    host.inWindow = true;
    // Zero width is enough to count as no area, even with a height of 40.
    host.superview = Rect(0, 0, 0, 40);
    view->layout();
    reader.updateNSView(*view);
    loop.runPending();
    EXPECT_TRUE(written.empty());
}

TEST_F(ScreenRectReaderTest, AnUpdateReportsToTheNewestBinding) {
    auto view = reader.makeNSView(host);
    host.inWindow = true;
    host.superview = Rect(0, 0, 20, 20);
    view->layout();
    std::vector<Rect> other;
    ScreenRectReader newer([&](const Rect& r) { other.push_back(r); }, loop);
    newer.updateNSView(*view);
    view->layout();
    loop.runPending();
    // The first layout was still pending when the binding changed, yet it goes to the old
    // callback: the target is fixed when the write is scheduled, not when it runs.
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(other.size(), 2u);
}

} // namespace
