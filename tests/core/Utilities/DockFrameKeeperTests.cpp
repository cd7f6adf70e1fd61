/*
 * Replays sequences of requested and reported window geometries against DockFrameKeeper and checks
 * when it wants the window put back. A report that matches an outstanding request needs no answer;
 * a foreign one is answered with the latest request, but not again while the window stays where it
 * was put. Order matters, because a report of the window in place or a new request changes how the
 * next foreign geometry is treated.
 */
#include "Utilities/DockFrameKeeper.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

// The first three differ only in y, like the steps of one slide. The fourth changes only the
// origin and the last only the size, so moving and resizing are tested apart.
const Rect rest(800, 1000, 320, 72);
const Rect halfway(800, 1040, 320, 72);
const Rect hidden(800, 1078, 320, 72);
const Rect moved(100, 100, 320, 72);
const Rect shrunk(800, 1000, 50, 50);

// Korvane asks for a geometry, or the window system reports one and the keeper answers with where
// to put the window back (none: leave it).
struct Step {
    enum Kind { request, report } kind;
    Rect geometry;
    // Left out, it means the keeper must give no answer, so a report names a rectangle only where
    // the window has to go back.
    std::optional<Rect> putBackAt = std::nullopt;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

TEST(DockFrameKeeper, PutsBackOnlyWhatKorvaneNeverAskedForAndNeverFightsAnInsistingManager) {
    const std::vector<Case> cases = {
        {"korvane's own geometry, reported", {{Step::request, rest}, {Step::report, rest}}},
        {"an animation's steps reported after the last was asked for",
         {{Step::request, rest},
          {Step::request, halfway},
          {Step::request, hidden},
          {Step::report, rest},
          {Step::report, halfway},
          {Step::report, hidden}}},
        {"moved by another client", {{Step::request, rest}, {Step::report, moved, rest}}},
        {"resized by another client", {{Step::request, rest}, {Step::report, shrunk, rest}}},
        {"moved while an animation's step was still on its way",
         {{Step::request, rest}, {Step::request, hidden}, {Step::report, moved, hidden}}},
        {"a window manager that keeps the window where it put it",
         {{Step::request, rest}, {Step::report, moved, rest}, {Step::report, moved}, {Step::report, moved}}},
        {"moved again after the window was back",
         {{Step::request, rest},
          {Step::report, moved, rest},
          {Step::report, rest},
          {Step::report, moved, rest}}},
        {"a new layout gives the window manager's placement another try",
         {{Step::request, rest},
          {Step::report, moved, rest},
          {Step::report, moved},
          {Step::request, hidden},
          {Step::report, moved, hidden}}},
        {"a geometry asked for before the window was last in place is no longer korvane's",
         {{Step::request, hidden},
          {Step::request, rest},
          {Step::report, rest},
          {Step::report, hidden, rest}}},
        {"a report before korvane asked for anything", {{Step::report, moved}}},
    };
    for (const Case& c : cases) {
        // The keeper remembers earlier steps, so each case needs its own.
        DockFrameKeeper keeper;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (step.kind == Step::request) {
                // A request has no result to check; it shows only in the answers to later reports.
                keeper.requested(step.geometry);
                continue;
            }
            EXPECT_EQ(keeper.reported(step.geometry), step.putBackAt) << c.name << ", step " << i + 1;
        }
    }
}

} // namespace
} // namespace korvane
