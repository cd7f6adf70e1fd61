// The baseline of the start-up benchmark: the smallest Qt 6 Widgets program that shows a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 72);
    window.show();
    return QApplication::exec();
}
