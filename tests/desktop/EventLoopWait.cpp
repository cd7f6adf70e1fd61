#include "EventLoopWait.hpp"

#include <QEventLoop>
#include <QTimer>
#include <iostream>

namespace korvane::test {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    // What was seen holding is the answer: asked again, a condition on another process (a window
    // listed, a file present) may already have passed.
    bool held = false;
    // Checks often enough that a test never waits noticeably longer than its events take.
    QTimer check;
    check.setInterval(std::chrono::milliseconds(5));
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!held && done()) {
            held = true;
            loop.quit();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    deadline.start(timeout);
    if (loop.exec() != 0) {
        // Once the application has been asked to quit, no event loop runs again.
        std::cerr << "waitUntil: the event loop did not run, as the application is quitting\n";
    }
    return held || done();
}

} // namespace korvane::test
