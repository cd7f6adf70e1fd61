/*
 * Hides the old body at once but deletes it later, so a button inside it can trigger the redraw.
 */
#include "Views/FreshBody.hpp"

namespace korvane {

QVBoxLayout* freshBody(QVBoxLayout* outer, QPointer<QWidget>& body) {
    if (body) {
        body->hide();
        body->deleteLater();
    }
    body = new QWidget;
    outer->addWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace korvane
