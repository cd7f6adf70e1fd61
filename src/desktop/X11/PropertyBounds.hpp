#pragma once

#include "X11/X11Connection.hpp"

#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

namespace korvane {

// What korvane takes at most of a property that another client wrote. Any client may set the
// root's or a window's properties to anything, so every count and list read from one has a bound:
// a list is bounded by the length the request asks for, a count is clamped where it is read, and
// either, once past its bound, is reported once (X11Connection::reportOverBound).
namespace PropertyBounds {

// More desktops than any pager offers or a person tells apart; each one becomes a Space entry.
inline constexpr std::uint32_t desktops = 256;
// More managed windows than any desktop holds; each one is read and watched.
inline constexpr std::uint32_t clientWindows = 8192;
// The work area is four values for each desktop.
inline constexpr std::uint32_t workAreaWords = 4 * desktops;
// A window's type and state lists name a handful of atoms; 64 leaves ample room.
inline constexpr std::uint32_t atomListWords = 64;
// An icon set of up to 1 MB: room for a 256-pixel icon and its smaller sizes.
inline constexpr std::uint32_t iconWords = 1U << 18;

// The 32-bit values of a property reply; none when there is no reply or it holds another format.
std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t* reply);

// The values of `property`, read with a request for `words` values at most; a reply cut at that
// length is reported.
std::vector<std::uint32_t> boundedCardinals(X11Connection& x, xcb_atom_t property,
                                            const xcb_get_property_reply_t* reply, std::uint32_t words);

// The last `words` values of `window`'s `property`, given `head`, the reply to a request for its
// first `words`: a longer list is read again from where its last `words` begin, and reported. For a
// list that runs bottom to top, so that what goes past the bound is the bottom.
std::vector<std::uint32_t> boundedLastCardinals(X11Connection& x, xcb_window_t window, xcb_atom_t property,
                                                const xcb_get_property_reply_t* head, std::uint32_t words);

// A count that `property` holds, at most `bound`; a larger one is reported.
std::uint32_t boundedCount(X11Connection& x, xcb_atom_t property, std::uint32_t count, std::uint32_t bound);

} // namespace PropertyBounds
} // namespace korvane
