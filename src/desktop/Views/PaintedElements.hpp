#pragma once

#include <QAccessible>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace korvane {

// One part of a widget that the widget paints itself (a card, a cell, a close button) as
// assistive technologies see it: where it is, what it is, and what pressing it does.
struct PaintedElement {
    // In the widget's own coordinates.
    QRectF frame;
    QAccessible::Role role = QAccessible::Button;
    QString name;
    // The element's hint: what pressing it does.
    QString description;
    QString value;
    bool selectable = false;
    bool selected = false;
    // What the element's press action does; without one the element offers no action.
    std::function<void()> press;
    std::vector<PaintedElement> children;

    static PaintedElement text(QRectF frame, QString name) {
        PaintedElement element;
        element.frame = frame;
        element.role = QAccessible::StaticText;
        element.name = std::move(name);
        return element;
    }
    static PaintedElement button(QRectF frame, QString name, std::function<void()> press) {
        PaintedElement element;
        element.frame = frame;
        element.name = std::move(name);
        element.press = std::move(press);
        return element;
    }
};

// A widget that paints parts which assistive technologies should see one by one. Each call
// describes them as they are now.
class PaintedElementSource {
public:
    virtual ~PaintedElementSource() = default;
    virtual std::vector<PaintedElement> paintedElements() const = 0;
};

// The accessible element of `widget`, whose children are its painted parts: each reachable for
// assistive technologies one by one. Made by the host's accessibility factory.
QAccessibleInterface* paintedElementsAccessible(QWidget& widget, const PaintedElementSource& source);

// The accessible elements of `widget`'s painted parts changed: tells assistive technologies.
void paintedElementsChanged(QWidget* widget);

} // namespace korvane
