#pragma once

#include <QTimer>
#include <functional>
#include <map>

class QObject;

namespace korvane {

// The one beat every animation in korvane's windows steps on: about sixty frames a second while
// anything moves, none otherwise. Docks that animate together (a window's running dot comes on
// each of them) all step in one turn of the loop, where a clock of their own each would wake the
// loop once per dock and frame. Main loop only.
class FrameClock {
public:
    static constexpr int interval = 16; // milliseconds

    static FrameClock& shared();

    // Calls `step` at each frame from the next one on, until `stop(owner)`, replacing what `owner`
    // stepped before.
    void start(const QObject* owner, std::function<void()> step);
    void stop(const QObject* owner);
    bool isRunning(const QObject* owner) const { return steps_.contains(owner); }

private:
    FrameClock();
    void tick();

    QTimer timer_;
    std::map<const QObject*, std::function<void()>> steps_;
};

} // namespace korvane
