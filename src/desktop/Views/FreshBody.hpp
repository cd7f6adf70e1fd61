#pragma once

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace korvane {

// Windows that redraw from their view model keep everything in one body widget under `outer`:
// this drops the old body and returns the layout of a new, empty one.
QVBoxLayout* freshBody(QVBoxLayout* outer, QPointer<QWidget>& body);

} // namespace korvane
