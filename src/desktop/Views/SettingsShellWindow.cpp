/*
 * Builds a plain top-level window with a bold heading at its top left, taking title and size from
 * the view's constants; the view is read during construction and not kept.
 */
#include "Views/SettingsShellWindow.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

SettingsShellWindow::SettingsShellWindow(const SettingsView& view) : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("SettingsWindow"));
    setWindowTitle(QString::fromUtf8(SettingsView::windowTitle));
    resize(static_cast<int>(SettingsView::windowWidth), static_cast<int>(SettingsView::windowHeight));
    auto* layout = new QVBoxLayout(this);
    // Any section but the general one leaves the heading empty.
    auto* section = new QLabel(
        view.initialSection() == SettingsView::Section::general ? QStringLiteral("General") : QString());
    QFont font = section->font();
    font.setBold(true);
    // A 10-point font becomes 14 points.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    section->setFont(font);
    layout->addWidget(section, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addStretch();
}

} // namespace korvane
