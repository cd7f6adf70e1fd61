#include "Platform/QtScheduler.hpp"

#include "Platform/Milliseconds.hpp"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace korvane {
namespace {

double secondsSinceEpoch(auto timePoint) {
    return std::chrono::duration<double>(timePoint.time_since_epoch()).count();
}

} // namespace

QtScheduler::QtScheduler() : context_(std::make_unique<QObject>()) {}

QtScheduler::~QtScheduler() = default;

Date QtScheduler::now() const {
    return Date(secondsSinceEpoch(std::chrono::system_clock::now()));
}

double QtScheduler::uptime() const {
    return secondsSinceEpoch(std::chrono::steady_clock::now());
}

void QtScheduler::post(std::function<void()> work) {
    QMetaObject::invokeMethod(context_.get(), std::move(work), Qt::QueuedConnection);
}

Cancellable QtScheduler::after(double seconds, std::function<void()> work) {
    return schedule(toQtMilliseconds(seconds), false, std::move(work));
}

Cancellable QtScheduler::every(double seconds, std::function<void()> work) {
    if (!(seconds > 0)) {
        throw std::invalid_argument("A repeating timer needs a positive interval.");
    }
    // A repeating timer of 0 ms would spin the loop; 1 ms is the shortest QTimer can wait.
    return schedule(std::max(1, toQtMilliseconds(seconds)), true, std::move(work));
}

Cancellable QtScheduler::schedule(int milliseconds, bool repeats, std::function<void()> work) {
    auto* timer = new QTimer(context_.get());
    // One-off work is precise: it runs in the order it falls due. Repeating work is only ever a
    // poll, which may move by up to 5% of its interval: Qt puts such coarse timers on shared
    // boundaries, so polls of related intervals (0.05, 0.25, 1 s) run in one wake of the loop.
    timer->setTimerType(repeats ? Qt::CoarseTimer : Qt::PreciseTimer);
    timer->setSingleShot(!repeats);
    timer->setInterval(milliseconds);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeats, work = std::move(work)] {
        if (!repeats) {
            // Deferred, so the work (which lives in this connection) is still there while it runs.
            timer->deleteLater();
        }
        work();
    });
    timer->start();
    return Cancellable([guard = QPointer<QTimer>(timer)] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

} // namespace korvane
