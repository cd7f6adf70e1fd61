/*
 * Turns mouse events on one widget into file drags. The event filter passes presses and moves on:
 * a left press stores its point, and the first move far enough from it uses that point up, asks
 * fileAt_ for a file and runs the drag.
 */
#include "Views/FileDragSource.hpp"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace korvane {

FileDragSource::FileDragSource(QWidget& widget, FileAt fileAt)
    : QObject(&widget), widget_(widget), fileAt_(std::move(fileAt)) {
    widget.installEventFilter(this);
}

std::unique_ptr<QMimeData> FileDragSource::mimeData(const Url& file) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl(QString::fromStdString(file.absoluteString()))});
    return data;
}

bool FileDragSource::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &widget_) {
        if (event->type() == QEvent::MouseButtonPress) {
            press(static_cast<const QMouseEvent&>(*event));
        } else if (event->type() == QEvent::MouseMove) {
            move(static_cast<const QMouseEvent&>(*event));
        }
    }
    return false;
}

void FileDragSource::press(const QMouseEvent& event) {
    dragged_ = false;
    pressedAt_.reset();
    if (event.button() == Qt::LeftButton) {
        pressedAt_ = event.position().toPoint();
    }
}

void FileDragSource::move(const QMouseEvent& event) {
    if (!pressedAt_ || !(event.buttons() & Qt::LeftButton) ||
        (event.position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    const QPoint at = *pressedAt_;
    // Cleared before the lookup, so one press makes at most one attempt, even when no file is
    // found there.
    pressedAt_.reset();
    const std::optional<Url> file = fileAt_(at);
    if (!file) {
        return;
    }
    dragged_ = true;
    auto* drag = new QDrag(&widget_);
    // QDrag takes ownership of the data, hence release(); Qt deletes the drag object itself once
    // the drag is over.
    drag->setMimeData(mimeData(*file).release());
    drag->exec(Qt::CopyAction);
}

} // namespace korvane
