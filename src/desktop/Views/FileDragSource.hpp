#pragma once

#include "Foundation/Url.hpp"

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class QMouseEvent;
class QWidget;

namespace korvane {

// Makes a widget a source of file drags: a left press followed by a move of the system's drag
// distance drags out the file under the press point, offered as a URL list that file managers and
// editors take. The drag only copies: nothing of the source changes. A point with no file under it
// starts no drag. It watches the widget's mouse events (and those its children pass up) without
// taking them, so the widget still sees its clicks; a press that became a drag is no click.
class FileDragSource final : public QObject {
public:
    using FileAt = std::function<std::optional<Url>(QPoint)>;

    // `fileAt` answers in `widget`'s coordinates.
    FileDragSource(QWidget& widget, FileAt fileAt);

    // The last press turned into a drag: its release is not a click.
    bool dragged() const { return dragged_; }

    // What a drag of `file` offers.
    static std::unique_ptr<QMimeData> mimeData(const Url& file);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(const QMouseEvent& event);
    void move(const QMouseEvent& event);

    QWidget& widget_;
    FileAt fileAt_;
    std::optional<QPoint> pressedAt_;
    bool dragged_ = false;
};

} // namespace korvane
