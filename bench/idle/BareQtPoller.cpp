// The baseline of the auto-hide idle benchmark: the least a Qt program on the X server can do
// while polling 20 times a second, as auto-hide does. It connects to the display, wakes on a
// precise 0.05 s timer (korvane's scheduler uses precise timers) and does nothing else.
#include <QGuiApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [] {});
    poll.start(50);
    return QGuiApplication::exec();
}
