#include "EventLoopWait.hpp"

#include <QEventLoop>
#include <QTimer>

namespace korvane::test {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    // Checks often enough that a test never waits noticeably longer than its events take.
    QTimer check;
    check.setInterval(std::chrono::milliseconds(5));
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    deadline.start(timeout);
    loop.exec();
    return done();
}

} // namespace korvane::test
