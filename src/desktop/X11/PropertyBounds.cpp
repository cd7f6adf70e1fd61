#include "X11/PropertyBounds.hpp"

#include <algorithm>

namespace korvane::PropertyBounds {

std::vector<std::uint32_t> cardinals(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    return {values, values + std::max(xcb_get_property_value_length(reply), 0) / 4};
}

std::vector<std::uint32_t> boundedCardinals(X11Connection& x, xcb_atom_t property,
                                            const xcb_get_property_reply_t* reply, std::uint32_t words) {
    if (reply != nullptr && reply->bytes_after > 0) {
        x.reportOverBound(property, words);
    }
    return cardinals(reply);
}

std::uint32_t boundedCount(X11Connection& x, xcb_atom_t property, std::uint32_t count, std::uint32_t bound) {
    if (count > bound) {
        x.reportOverBound(property, bound);
        return bound;
    }
    return count;
}

} // namespace korvane::PropertyBounds
