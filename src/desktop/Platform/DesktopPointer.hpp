#pragma once

#include "Platform/Pointer.hpp"
#include "Platform/Screens.hpp"

#include <chrono>
#include <optional>

namespace korvane {

class X11Connection;

// The pointer on the whole desktop, read from the X server (`x11`) whichever window it is over,
// its position converted to the bottom-left space. Reads go to the X11 layer's poll connection
// (Qt's reader thread never sees the replies). Once the loop has seen the mouse move or a button
// change, a read asks the server and waits for the answer: one round trip. While the devices are still, reads
// in quick succession (auto-hide's polls) wait for nothing and mostly ask nothing: they take the
// last answer, and once it has aged a read leaves a question whose answer a later read takes, so
// a pointer a program moved (a warp, which makes no raw event) is seen a little late, and the
// polls of a resting pointer cost korvane little more than their timer's wake-up. Without an X
// server the position comes through Qt, and only the buttons Qt saw over korvane's own windows
// are known.
class DesktopPointer : public Pointer {
public:
    // A still read takes an answer to a question asked at most `trustedAnswerAge` before, and
    // leaves a question once the answer it took was asked `askAgainAfter` before. Auto-hide polls
    // every 0.05 s: it asks about every fifth poll, sees a warp within a quarter of a second (its
    // reveal waits longer for a resting pointer), and a late poll still takes a trusted answer.
    // With `screens` counting their changes, a still pointer's position is converted again only
    // when they changed.
    explicit DesktopPointer(X11Connection* x11, const Screens* screens = nullptr,
                            std::chrono::milliseconds trustedAnswerAge = std::chrono::milliseconds(400),
                            std::chrono::milliseconds askAgainAfter = std::chrono::milliseconds(200))
        : x11_(x11), screens_(screens), trustedAnswerAge_(trustedAnswerAge), askAgainAfter_(askAgainAfter) {}

    Point mouseLocation() const override;
    State state() const override;

    // The core's button bits (primary 1, secondary 2, middle 4) of an X key-button mask.
    static std::uint32_t buttonsFromXMask(std::uint16_t mask);

private:
    // Brings `lastRead_` up to date as above; false when the server gave no answer.
    bool readFromX() const;

    // The position of `lastRead_` in the bottom-left space, converted again when the pixels or
    // the screens changed.
    Point location() const;

    // What the server last answered, in its pixels and key-button mask.
    struct XRead {
        std::int16_t rootX = 0;
        std::int16_t rootY = 0;
        std::uint16_t mask = 0;
    };
    // A position converted, with the pixels and the screens' change count it was converted from.
    struct Converted {
        std::int16_t rootX = 0;
        std::int16_t rootY = 0;
        std::uint64_t screenChanges = 0;
        Point location;
    };

    X11Connection* x11_;
    const Screens* screens_;
    mutable std::optional<Converted> converted_;
    // An older answer is not taken: a program may have moved the pointer since, and a read that
    // comes seldom (not auto-hide's) asks afresh.
    std::chrono::milliseconds trustedAnswerAge_;
    std::chrono::milliseconds askAgainAfter_;
    mutable std::optional<XRead> lastRead_;
    // When the question `lastRead_` answers was asked.
    mutable std::chrono::steady_clock::time_point lastAskedAt_;
    // A question one read left for the next, and when it was asked.
    struct Question {
        unsigned int sequence = 0;
        std::chrono::steady_clock::time_point askedAt;
    };
    mutable std::optional<Question> pending_;
};

} // namespace korvane
