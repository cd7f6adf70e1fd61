#pragma once

#include <string_view>

namespace korvane {

// Compares two texts as the user's locale sorts them, ignoring letter case: negative, zero or
// positive, as strcmp.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

} // namespace korvane
