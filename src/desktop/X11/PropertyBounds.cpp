/*
 * Decodes 32-bit property replies and reports those cut at the requested length. The list readers
 * share cardinals for the decoding; boundedLastCardinals adds a second round trip when the end of
 * a list matters more than its start.
 */
#include "X11/PropertyBounds.hpp"

#include "X11/XcbReply.hpp"

#include <algorithm>

namespace korvane::PropertyBounds {

std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    // The length is in bytes, hence the division: 12 bytes give three values.
    return {values, values + std::max(xcb_get_property_value_length(reply), 0) / 4};
}

std::vector<std::uint32_t> boundedCardinals(X11Connection& x, xcb_atom_t property,
                                            const xcb_get_property_reply_t* reply, std::uint32_t words) {
    // bytes_after counts what the server still holds past the returned part.
    if (reply != nullptr && reply->bytes_after > 0) {
        x.reportOverBound(property, words);
    }
    return cardinals(reply);
}

std::vector<std::uint32_t> boundedLastCardinals(X11Connection& x, xcb_window_t window, xcb_atom_t property,
                                                const xcb_get_property_reply_t* head, std::uint32_t words) {
    if (head == nullptr || head->bytes_after == 0 || head->format != 32) {
        return boundedCardinals(x, property, head, words);
    }
    x.reportOverBound(property, words);
    const auto length = static_cast<std::uint32_t>(std::max(xcb_get_property_value_length(head), 0));
    // The offset of a property request counts 32-bit units. With `words` 64, a head of 256 bytes
    // and 40 more after it, total is 74 and the second read starts at value 10. This relies on the
    // head having been requested with the same `words`.
    const std::uint32_t total = (length + head->bytes_after) / 4;
    xcb_connection_t* c = x.connection();
    const auto tail = takeReply(xcb_get_property_reply, c,
                                xcb_get_property(c, 0, window, property, head->type, total - words, words));
    // The list may change between the two reads (one that shrank fails the second): the change's
    // PropertyNotify brings a fresh read, and until then what was read stands in.
    return tail && tail->format == 32 ? cardinals(tail.get()) : cardinals(head);
}

std::uint32_t boundedCount(X11Connection& x, xcb_atom_t property, std::uint32_t count, std::uint32_t bound) {
    if (count > bound) {
        x.reportOverBound(property, bound);
        return bound;
    }
    return count;
}

} // namespace korvane::PropertyBounds
