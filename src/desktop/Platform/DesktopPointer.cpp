#include "Platform/DesktopPointer.hpp"

#include "Platform/ScreenSpace.hpp"

#include <QCursor>
#include <QGuiApplication>

namespace korvane {
namespace {

bool hasGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

Point DesktopPointer::mouseLocation() const {
    if (!hasGuiApplication()) {
        return {}; // no GUI application: there is no pointer to read
    }
    return ScreenSpace::fromQt(QPointF(QCursor::pos()));
}

std::uint32_t DesktopPointer::pressedMouseButtons() const {
    if (!hasGuiApplication()) {
        return 0;
    }
    // Qt numbers the buttons as the core does: primary 1, secondary 2, middle 4, then the rest.
    return static_cast<std::uint32_t>(QGuiApplication::mouseButtons().toInt());
}

} // namespace korvane
