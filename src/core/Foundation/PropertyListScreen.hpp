#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

// Deeper nesting than any preference file reaches.
inline constexpr int maxPropertyListDepth = 128;

// Whether property-list bytes may be handed to libplist. libplist aborts on a string or key that
// holds a NUL character (its own assertions) and recurses once per level of nesting while parsing
// and freeing, so a damaged or hostile file must be turned away before it sees it. Checks, without
// building anything: no NUL in an XML list or in a binary list's strings, nesting of at most
// maxPropertyListDepth levels, and a binary list's objects form no cycle.
bool isSafeToParsePropertyList(const std::uint8_t* data, std::size_t size);

} // namespace korvane
