/*
 * Feeds button presses and releases to a queue with add() and compares the list that take() hands
 * back. An entry equal to one still waiting replaces it and joins at the end, so the list follows
 * the latest arrivals. That keeps it bounded however many clicks come in.
 */
#include "X11/PendingButtonEvents.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using Entry = PendingButtonEvents::Entry;

constexpr Entry press(std::uint32_t button) {
    return {true, button};
}
constexpr Entry release(std::uint32_t button) {
    return {false, button};
}

TEST(PendingButtonEvents, keepsOnePressAndOneReleasePerButtonInTheOrderTheyCame) {
    struct Case {
        const char* what;
        std::vector<Entry> added;
        std::vector<Entry> waiting;
    };
    // In the last case the second press of button 3 drops the first and goes behind release 3,
    // while press 1 keeps its place.
    const Case cases[] = {
        {"a click as it came", {press(1), release(1)}, {press(1), release(1)}},
        {"clicks of a button coalesce to the last",
         {press(1), release(1), press(1), release(1), press(1), release(1)},
         {press(1), release(1)}},
        {"clicks of different buttons all stay",
         {press(1), release(1), press(3), release(3), press(2), release(2)},
         {press(1), release(1), press(3), release(3), press(2), release(2)}},
        // The press of an earlier turn was handed on: its release comes first.
        {"a release before a press", {release(1), press(1), release(1)}, {press(1), release(1)}},
        {"a press held while another button clicks",
         {press(1), press(3), release(3), press(3)},
         {press(1), release(3), press(3)}},
    };
    for (const Case& c : cases) {
        PendingButtonEvents pending;
        for (const Entry& entry : c.added) {
            pending.add(entry);
        }
        EXPECT_EQ(pending.take(), c.waiting) << c.what;
        // Taking must also empty the queue, or the next turn would get the same events again.
        EXPECT_TRUE(pending.empty()) << c.what;
    }
}

TEST(PendingButtonEvents, aFloodOfClicksLeavesNoMoreThanAPressAndAReleasePerButton) {
    PendingButtonEvents pending;
    for (int round = 0; round < 30000; ++round) {
        for (const std::uint32_t button : {1U, 2U, 3U}) {
            pending.add(press(button));
            pending.add(release(button));
        }
    }
    // 180000 entries went in; the six left stand in the order of the last round.
    EXPECT_EQ(pending.take(),
              (std::vector<Entry>{press(1), release(1), press(2), release(2), press(3), release(3)}));
}

} // namespace
} // namespace korvane
