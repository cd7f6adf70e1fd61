/*
 * Builds, describes, stores and hashes the tiles a dock can hold. A tile is a tag plus a variant
 * payload, and the named factories alone pair the two, with settings for the clock and the pet and
 * std::monostate for the rest. The switches on the tag rely on this pairing when they dereference
 * a configuration pointer without testing it. Reading JSON goes through the same factories, so a
 * decoded tile keeps the pairing too.
 */
#include "Models/DockWidget.hpp"

#include "Foundation/Hasher.hpp"
#include "Platform/SymbolName.hpp"

namespace korvane {
namespace {

using Format = DockWidget::ClockConfiguration::Format;
using Species = DockWidget::PetConfiguration::Species;

} // namespace

DockWidget::ClockConfiguration DockWidget::ClockConfiguration::defaultConfiguration() {
    // Filled by position as format, seconds, date, zone: both flags are bool, so swapping those
    // two fields in the struct would still compile and show seconds instead of the date.
    return {Format::digital24, false, true, std::nullopt};
}

double DockWidget::ClockConfiguration::mainAxisSpan() const {
    // Room for "00:00", "00:00:00", "0:00 PM" and "0:00:00 PM" beside the date line; the analog
    // face is square whatever it shows.
    switch (format) {
    case Format::digital24:
        // Seconds cost 0.4 cells in both digital faces: 1.6 grows to 2.0 here, and 1.9 to 2.3 for
        // the 12-hour face.
        return showsSeconds ? 2.0 : 1.6;
    case Format::digital12:
        return showsSeconds ? 2.3 : 1.9;
    case Format::analog:
        return 1.0;
    }
    return 1.0;
}

std::string_view Format::displayName() const {
    switch (Value(*this)) {
    case digital24:
        return "24-Hour";
    case digital12:
        return "12-Hour";
    case analog:
        return "Analog";
    }
    return {};
}

// At five past nine in the evening "HH:mm" gives 21:05 and "h:mm a" gives 9:05 PM. showsDate has
// no effect here, so these patterns cover the time alone.
std::string_view DockWidget::ClockConfiguration::timeFormat() const {
    switch (format) {
    case Format::digital24:
        return showsSeconds ? "HH:mm:ss" : "HH:mm";
    case Format::digital12:
        return showsSeconds ? "h:mm:ss a" : "h:mm a";
    case Format::analog:
        return "";
    }
    return "";
}

// The lookup runs on every call and an unknown identifier falls back quietly; the stored text is
// left as it was, so encoding the clock still writes it.
TimeZone DockWidget::ClockConfiguration::timeZone() const {
    if (timeZoneIdentifier) {
        if (auto zone = TimeZone::named(*timeZoneIdentifier)) {
            return *zone;
        }
    }
    return TimeZone::current();
}

DockWidget::PetConfiguration DockWidget::PetConfiguration::defaultConfiguration() {
    return {Species::cat, "Pimlo"};
}

DockWidget DockWidget::clock(ClockConfiguration configuration) {
    return {Tag::clock, std::move(configuration)};
}
DockWidget DockWidget::shelf() {
    return {Tag::shelf, std::monostate{}};
}
DockWidget DockWidget::spaceIndicator() {
    return {Tag::spaceIndicator, std::monostate{}};
}
DockWidget DockWidget::liveDock() {
    return {Tag::liveDock, std::monostate{}};
}
DockWidget DockWidget::pet(PetConfiguration configuration) {
    return {Tag::pet, std::move(configuration)};
}

std::vector<DockWidget> DockWidget::allInsertable() {
    // Nothing ties this list to Tag, so a new kind of tile has to be added here by hand or it will
    // be missing from the result.
    return {clock(ClockConfiguration::defaultConfiguration()), shelf(), spaceIndicator(), liveDock(),
            pet(PetConfiguration::defaultConfiguration())};
}

std::string DockWidget::displayName() const {
    switch (tag_) {
    case Tag::clock:
        return "Clock";
    case Tag::shelf:
        return "Shelf";
    case Tag::spaceIndicator:
        return "Space Indicator";
    case Tag::liveDock:
        return "Live Dock";
    case Tag::pet: {
        // Only a name with no characters at all counts as unnamed; spaces are a name.
        const std::string& name = petConfiguration()->name;
        // Returned by value, so the caller's text does not depend on this widget living on.
        return name.empty() ? "Mochling" : name;
    }
    }
    return {};
}

std::string_view DockWidget::symbolName() const {
    switch (tag_) {
    case Tag::clock:
        return namedSymbol("clock");
    case Tag::shelf:
        return namedSymbol("tray.full");
    case Tag::spaceIndicator:
        return namedSymbol("square.on.square");
    case Tag::liveDock:
        return namedSymbol("dock.rectangle");
    case Tag::pet:
        return namedSymbol("pawprint.fill");
    }
    return {};
}

double DockWidget::mainAxisSpan() const {
    // Each tile is as long as its content needs: the shelf shows a few file icons side by side,
    // the Space indicator a row of dots, the pet a face slightly wider than an icon.
    switch (tag_) {
    case Tag::clock:
        // The only length that depends on settings: from 1.0 for an analog clock to 2.3 for a
        // 12-hour one with seconds.
        return clockConfiguration()->mainAxisSpan();
    case Tag::shelf:
        return 2.2;
    case Tag::spaceIndicator:
        return 1.5;
    case Tag::liveDock:
        return 1.0;
    case Tag::pet:
        return 1.2;
    }
    return 1.0;
}

std::string_view Species::displayName() const {
    switch (Value(*this)) {
    case cat:
        return "Cat";
    case dog:
        return "Dog";
    case bird:
        return "Bird";
    case blob:
        return "Blob";
    }
    return {};
}

// The views point at string literals and so stay valid for the whole run. Many of the characters
// take several bytes in UTF-8, so size() does not tell how wide a face is.
std::array<std::string_view, 3> Species::idleFaces() const {
    switch (Value(*this)) {
    case Species::cat:
        return {"≡^·-·^≡", "≡^·o·^≡", "≡^-.-^≡"};
    case Species::dog:
        return {"U・ᴥ・U", "U・ω・U", "U・-・U"};
    case Species::bird:
        return {"(·>", "(o>", "(-<"};
    case Species::blob:
        return {"(°□°)", "(°o°)", "(°-°)"};
    }
    return {};
}

std::string_view Species::happyFace() const {
    switch (Value(*this)) {
    case Species::cat:
        return "≡^◕ᴥ◕^≡";
    case Species::dog:
        return "U◕ᴥ◕U";
    case Species::bird:
        return "(^>";
    case Species::blob:
        return "(^□^)";
    }
    return {};
}

std::string_view Species::sleepyFace() const {
    switch (Value(*this)) {
    case Species::cat:
        return "≡^-ᴥ-^≡";
    case Species::dog:
        return "U-ᴥ-U";
    case Species::bird:
        return "(-<";
    case Species::blob:
        return "(-□-)";
    }
    return {};
}

// ---- JSON ------------------------------------------------------------------------------------

DockWidget::ClockConfiguration JsonCoding<DockWidget::ClockConfiguration>::decode(const JsonValue& j,
                                                                                  const std::string& path) {
    const JsonReader reader(j, path);
    DockWidget::ClockConfiguration clock;
    // The in-class defaults do not stand in for a missing key: these three must be present, and
    // only the zone may be left out.
    clock.format = reader.required<Format>("format");
    clock.showsSeconds = reader.required<bool>("showsSeconds");
    clock.showsDate = reader.required<bool>("showsDate");
    // Not checked against the zone database here, so an unknown name still loads and timeZone()
    // deals with it later.
    clock.timeZoneIdentifier = reader.optional<std::string>("timeZoneIdentifier");
    return clock;
}

Json JsonCoding<DockWidget::ClockConfiguration>::encode(const DockWidget::ClockConfiguration& v) {
    return JsonObjectBuilder()
        .set("format", v.format)
        .set("showsSeconds", v.showsSeconds)
        .set("showsDate", v.showsDate)
        .set("timeZoneIdentifier", v.timeZoneIdentifier)
        .build();
}

DockWidget::PetConfiguration JsonCoding<DockWidget::PetConfiguration>::decode(const JsonValue& j,
                                                                              const std::string& path) {
    const JsonReader reader(j, path);
    // Braces fix the order of evaluation: the species is read before the name.
    return {reader.required<Species>("species"), reader.required<std::string>("name")};
}

Json JsonCoding<DockWidget::PetConfiguration>::encode(const DockWidget::PetConfiguration& v) {
    return JsonObjectBuilder().set("species", v.species).set("name", v.name).build();
}

DockWidget JsonCoding<DockWidget>::decode(const JsonValue& j, const std::string& path) {
    const PayloadCase found =
        decodePayloadCase(j, path, {"clock", "shelf", "spaceIndicator", "liveDock", "pet"});
    // The member's value must be an object even for the cases that carry nothing.
    const JsonReader payload(found.payload, found.path);
    if (found.name == "clock") {
        // Reads, for example, {"clock": {"_0": {"format": "analog", "showsSeconds": false,
        // "showsDate": true}}}.
        return DockWidget::clock(payload.required<DockWidget::ClockConfiguration>("_0"));
    }
    if (found.name == "pet") {
        return DockWidget::pet(payload.required<DockWidget::PetConfiguration>("_0"));
    }
    if (found.name == "shelf") {
        return DockWidget::shelf();
    }
    if (found.name == "spaceIndicator") {
        return DockWidget::spaceIndicator();
    }
    // liveDock is the case left untested, so a name added to the list above without its own branch
    // would be read as a live dock.
    return DockWidget::liveDock();
}

Json JsonCoding<DockWidget>::encode(const DockWidget& v) {
    // These names must stay equal to the ones decode() lists and compares, or saved tiles can no
    // longer be read.
    switch (v.tag()) {
    case DockWidget::Tag::clock:
        return encodePayloadCase("clock", JsonObjectBuilder().set("_0", *v.clockConfiguration()).build());
    case DockWidget::Tag::shelf:
        return encodePayloadCase("shelf");
    case DockWidget::Tag::spaceIndicator:
        return encodePayloadCase("spaceIndicator");
    case DockWidget::Tag::liveDock:
        return encodePayloadCase("liveDock");
    case DockWidget::Tag::pet:
        return encodePayloadCase("pet", JsonObjectBuilder().set("_0", *v.petConfiguration()).build());
    }
    return {};
}

} // namespace korvane

std::size_t std::hash<korvane::DockWidget::ClockConfiguration>::operator()(
    const korvane::DockWidget::ClockConfiguration& value) const noexcept {
    return korvane::Hasher()
        .combine(value.format, value.showsSeconds, value.showsDate, value.timeZoneIdentifier)
        .finalize();
}

std::size_t std::hash<korvane::DockWidget::PetConfiguration>::operator()(
    const korvane::DockWidget::PetConfiguration& value) const noexcept {
    return korvane::Hasher().combine(value.species, value.name).finalize();
}

std::size_t std::hash<korvane::DockWidget>::operator()(const korvane::DockWidget& value) const noexcept {
    korvane::Hasher hasher;
    // The tag goes in first because the shelf, the Space indicator and the live Dock carry no
    // payload and would otherwise all hash alike. At most one of the two branches below runs.
    hasher.combine(value.tag());
    if (const auto* clock = value.clockConfiguration()) {
        hasher.combine(*clock);
    }
    if (const auto* pet = value.petConfiguration()) {
        hasher.combine(*pet);
    }
    return hasher.finalize();
}
