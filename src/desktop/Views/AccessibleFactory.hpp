#pragma once

namespace korvane {

// The host's one accessibility factory, for widgets Qt cannot describe from their class: a widget
// that paints its own parts (a PaintedElementSource) shows them as its children, and a widget
// given a role (setAccessibleRole) answers with that role; one that is both does both. Called
// before such a widget is first asked for; calling again does nothing.
void installAccessibleFactory();

} // namespace korvane
