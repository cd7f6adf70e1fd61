#pragma once

#include "Foundation/Geometry.hpp"
#include "Foundation/Scheduler.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace korvane {

// Lets a view learn where it sits on screen: an invisible view placed behind or over it fills its
// area and writes that area's rectangle (global space, bottom-left origin) into the caller's
// binding whenever it is laid out, moves into a window or is updated. Each report is written on a
// later turn of the loop, after the layout pass that produced it, and every report writes, also
// an unchanged rectangle. Window moves alone are not followed.
class ScreenRectReader {
public:
    // The caller's rectangle.
    using Binding = std::function<void(const Rect&)>;

    // What the reader needs of the invisible view the host made for it.
    class HostView {
    public:
        virtual ~HostView() = default;
        // The bounds of the view it is placed in; absent while it has none.
        virtual std::optional<Rect> superviewBounds() const = 0;
        // In the superview's coordinates.
        virtual Rect frame() const = 0;
        virtual void setFrame(const Rect& frame) = 0;
        virtual Rect bounds() const = 0;
        virtual bool isInWindow() const = 0;
        // `bounds` converted through the window into the global space.
        virtual Rect screenRect(const Rect& bounds) const = 0;
    };

    // The invisible view's behaviour; the host calls the three hooks from its own events.
    class ReportingView {
    public:
        explicit ReportingView(HostView& host) : host_(host) {}

        // Absent until the reader installs one.
        std::function<void(const Rect&)> onFrameChange;

        void viewDidMoveToSuperview();
        void layout();
        void viewDidMoveToWindow();
        void reportFrame();

    private:
        void pinToSuperview();

        HostView& host_;
    };

    ScreenRectReader(Binding screenRect, Scheduler& loop) : screenRect_(std::move(screenRect)), loop_(loop) {}

    std::unique_ptr<ReportingView> makeNSView(HostView& host) const;
    // Installs a report for this reader's binding, then reports at once.
    void updateNSView(ReportingView& view) const;

private:
    std::function<void(const Rect&)> reporter() const;

    Binding screenRect_;
    Scheduler& loop_;
};

} // namespace korvane
