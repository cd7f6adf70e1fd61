#pragma once

namespace korvane {

// A spring animation as the view layer runs it: `response` is the period in seconds of the
// undamped spring, `dampingFraction` how quickly it settles (1 settles without overshoot). Values
// are a function of the seconds since the animation began, so a widget steps it on its frame
// timer and a test reads it at any moment.
struct Spring {
    double response;
    double dampingFraction;

    // The animated value `t` seconds after it started moving from `from` toward `to`.
    double value(double from, double to, double t) const;
    // Whether the value is within a hundredth of a percent of the way of `to` for good.
    bool isSettled(double from, double to, double t) const;

    bool operator==(const Spring&) const = default;
};

// An ease-out over a fixed duration: fast at first, slowing into the end.
struct EaseOut {
    double duration;

    // The fraction of the way covered `t` seconds after the start, 0 to 1.
    double progress(double t) const;
    bool isFinished(double t) const { return t >= duration; }

    bool operator==(const EaseOut&) const = default;
};

} // namespace korvane
