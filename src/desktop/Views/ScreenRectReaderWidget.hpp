#pragma once

#include "Views/ScreenRectReader.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace korvane {

// The invisible view of a ScreenRectReader: a child that fills the widget it is placed over,
// draws nothing and takes no input. It reports its rectangle (global, bottom-left origin) after
// each layout of that widget (resized, or moved within its window), each time it comes on screen
// in a window and each update its owner makes; moving the window alone is not followed. Like
// every child added to a shown widget, it shows once its owner shows it.
class ScreenRectReaderWidget final : public QWidget, private ScreenRectReader::HostView {
public:
    ScreenRectReaderWidget(const ScreenRectReader& reader, QWidget* over);

    // The owner's update: reports from now on to `reader`'s binding, and at once.
    void updateReader(const ScreenRectReader& reader);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows the layouts of the widget it is placed in.
    void followSuperview();

    std::optional<Rect> superviewBounds() const override;
    Rect frame() const override;
    void setFrame(const Rect& frame) override;
    Rect bounds() const override;
    bool isInWindow() const override;
    Rect screenRect(const Rect& bounds) const override;

    std::unique_ptr<ScreenRectReader::ReportingView> view_;
    QPointer<QWidget> superview_;
};

} // namespace korvane
