#include "QuitSignalWatcher.hpp"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace korvane {
namespace {

// The write end of the watcher's pipe, for the handler; -1 while no watcher exists.
volatile sig_atomic_t signalPipe = -1;

extern "C" void writeSignalByte(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    if (::write(signalPipe, &byte, 1) < 0) {
    }
    errno = savedErrno;
}

void installHandler(int signal, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Cannot fail: these signals may be caught and the action is well formed.
    ::sigaction(signal, &action, previous);
}

} // namespace

QuitSignalWatcher::QuitSignalWatcher(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    if (signalPipe != -1) {
        throw std::logic_error("Only one QuitSignalWatcher may exist at a time.");
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
    signalPipe = writeEnd_;
    installHandler(SIGTERM, &previousTerm_);
    installHandler(SIGINT, &previousInt_);
    installHandler(SIGHUP, &previousHup_);
}

QuitSignalWatcher::~QuitSignalWatcher() {
    ::sigaction(SIGHUP, &previousHup_, nullptr);
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    signalPipe = -1;
    notifier_.reset();
    ::close(writeEnd_);
    ::close(readEnd_);
}

void QuitSignalWatcher::drain() {
    char bytes[64];
    while (::read(readEnd_, bytes, sizeof bytes) > 0) {
    }
    onSignal_();
}

} // namespace korvane
