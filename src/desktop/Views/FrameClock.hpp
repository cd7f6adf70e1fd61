#pragma once

#include "Views/DockLaunchBounce.hpp"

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
    // Milliseconds: never shorter than the launch bounce's minimum interval, the finest step an
    // animation asks for, so no animation draws more often than it is meant to.
    static constexpr int interval = static_cast<int>(DockLaunchBounce::minimumInterval * 1000) + 1;

    // How often an animation steps: at every frame, or at every third one for a change of a few
    // pixels that looks as smooth at twenty frames a second (a running dot fading in or out): every
    // dock that shows a new window's dot draws a third of the frames.
    enum class Pace { everyFrame, everyThirdFrame };

    static FrameClock& shared();

    // Calls `step` at each frame of its pace from the next one on, until `stop(owner)`, replacing
    // what `owner` stepped before.
    void start(const QObject* owner, std::function<void()> step, Pace pace = Pace::everyFrame);
    void stop(const QObject* owner);
    bool isRunning(const QObject* owner) const { return steps_.contains(owner); }
    // The pace `owner` steps at; every frame when it is not running.
    Pace pace(const QObject* owner) const;

private:
    struct Step {
        std::function<void()> step;
        Pace pace;
    };

    FrameClock();
    void tick();
    // Beats only as often as the fastest animation steps.
    void followPaces();

    QTimer timer_;
    std::map<const QObject*, Step> steps_;
    // Frames since the clock was made, counted at the full pace also when it beats slower.
    long long frame_ = 0;
};

} // namespace korvane
