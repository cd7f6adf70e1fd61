// The settings window on its Docks page with the editor of a floating dock open (so every picker
// of the editor shows), holding an application and a file, for the tests that read the editor
// from the accessibility bus.
#include "Views/SettingsWindowHarness.hpp"

#include <QComboBox>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QTemporaryDir data;
    korvane::DesktopPlatform platform;
    korvane::test::SettingsWindowHarness harness(platform, data.path().toStdString());
    using korvane::DockItem;
    using korvane::Url;
    harness.registry.addDock(korvane::DockConfiguration(
        {.name = "Work",
         .isFloating = true,
         .items = {
             DockItem(DockItem::Kind::app(Url::fileUrl("/usr/share/applications/xterm.desktop")),
                      std::nullopt, std::nullopt),
             DockItem(DockItem::Kind::file(Url::fileUrl("/tmp/notes.txt")), std::nullopt, std::nullopt)}}));
    const auto window = harness.open(korvane::SettingsView::Section::docks);
    window->show();
    window->findChild<QComboBox*>(QStringLiteral("DockPicker"))->activated(0);
    return QApplication::exec();
}
