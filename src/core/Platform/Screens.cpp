/*
 * Derives a screen's identifier from its loosely typed device description.
 */
#include "Platform/Screens.hpp"

#include <limits>

namespace korvane {

std::string Screen::uuidString(std::uint32_t mainDisplayId) const {
    std::uint32_t number = mainDisplayId;
    if (const auto it = deviceDescription.find("NSScreenNumber"); it != deviceDescription.end()) {
        const auto* value = it->second.get<std::int64_t>();
        // Checked before the narrowing cast: 4294967296 would wrap to 0 and give "display-0";
        // instead it leaves `mainDisplayId` in place.
        if (value != nullptr && *value >= 0 && *value <= std::numeric_limits<std::uint32_t>::max()) {
            number = static_cast<std::uint32_t>(*value);
        }
    }
    return "display-" + std::to_string(number);
}

} // namespace korvane
