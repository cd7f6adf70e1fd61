#include "Utilities/TimeZone.hpp"

#include <memory>
#include <unicode/timezone.h>

namespace korvane {
namespace {

std::optional<std::string> identifierOf(const icu::TimeZone* zone) {
    if (zone == nullptr || *zone == icu::TimeZone::getUnknown()) {
        return std::nullopt;
    }
    icu::UnicodeString id;
    zone->getID(id);
    std::string text;
    id.toUTF8String(text);
    return text;
}

} // namespace

TimeZone TimeZone::current() {
    // Asked afresh each time, so a change of the system's zone shows at the next call.
    const std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    // A host whose zone cannot be made out keeps universal time rather than having no clock.
    return TimeZone(identifierOf(host.get()).value_or("GMT"));
}

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())))));
    if (auto id = identifierOf(zone.get())) {
        return TimeZone(std::move(*id));
    }
    return std::nullopt;
}

} // namespace korvane
