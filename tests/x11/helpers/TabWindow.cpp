// A window holding three page tabs ("News", "Mail", "Docs"), as a tabbed browser's window would,
// for the tests of tabs read from the accessibility bus. Its title names the current tab
// ("Tabs: News"), so a test sees a selection from outside.
#include <QApplication>
#include <QLabel>
#include <QTabWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QTabWidget tabs;
    tabs.setTabsClosable(true);
    for (const char* name : {"News", "Mail", "Docs"}) {
        tabs.addTab(new QLabel(name), name);
    }
    const auto showCurrent = [&tabs] { tabs.setWindowTitle("Tabs: " + tabs.tabText(tabs.currentIndex())); };
    QObject::connect(&tabs, &QTabWidget::currentChanged, showCurrent);
    QObject::connect(&tabs, &QTabWidget::tabCloseRequested, [&tabs](int index) { tabs.removeTab(index); });
    showCurrent();
    tabs.resize(640, 420);
    tabs.show();
    return QApplication::exec();
}
