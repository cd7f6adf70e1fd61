#pragma once

#include "Models/DockConfiguration.hpp"

namespace korvane {

// Carries the dock editor's edits over to a record that changed elsewhere meanwhile (an item
// dropped on the dock, removed from its bar, a floating dock dragged), so that neither change is
// lost. An edit is a field where the editor's copy differs from the record it started from.
struct DockDraftMerge {
    // `current` with every field that `edited` changed against `base` taken from `edited`. Style
    // and behaviour are merged field by field; items by id: items the editor removed stay
    // removed, items it changed take its version, items it added are appended, and items added
    // or removed elsewhere stay as `current` has them. Identity and dates are `current`'s.
    static DockConfiguration rebase(const DockConfiguration& base, const DockConfiguration& edited,
                                    const DockConfiguration& current);

    // Whether the two records are equal except for `modifiedAt`, which every save stamps anew.
    static bool sameExceptModifiedAt(const DockConfiguration& a, const DockConfiguration& b);
};

} // namespace korvane
