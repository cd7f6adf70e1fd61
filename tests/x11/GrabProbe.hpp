#pragma once

namespace korvane::test {

// Whether another client could take the keyboard, or the pointer, now: nobody holds a grab of it.
// Each probe grabs on a connection of its own and lets go at once.
bool keyboardIsFree();
bool pointerIsFree();

} // namespace korvane::test
