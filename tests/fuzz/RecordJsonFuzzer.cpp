// Record files as a damaged or hand-edited folder may hold them: the JSON parser and every record
// decoder. A record that decodes must encode, and its encoded form must decode to the same text
// again, or it would be lost at the next start.
#include "Foundation/JsonWriter.hpp"
#include "Models/CGRectCodable.hpp"
#include "Models/DockBehavior.hpp"
#include "Models/DockColorTheme.hpp"
#include "Models/DockConfiguration.hpp"
#include "Models/DockItem.hpp"
#include "Models/DockPreset.hpp"
#include "Models/DockStyle.hpp"
#include "Models/DockWidget.hpp"
#include "Models/NormalizedPoint.hpp"
#include "Models/WindowLayout.hpp"
#include "SimulatedMac.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

using namespace korvane;

namespace {

template <class R> void roundTrip(const Json& json) {
    std::optional<R> record;
    try {
        record.emplace(decodeJson<R>(json));
    } catch (const DecodingError&) {
        return;
    }
    // Past this point nothing may throw: an exception ends the run as a finding.
    const std::string first = writeJsonPretty(encodeJson(*record));
    const std::string second = writeJsonPretty(encodeJson(decodeJson<R>(parseJson(first))));
    if (first != second) {
        std::fprintf(stderr, "Record changed on its way back:\n%s\n---\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SimulatedMac mac; // records stamp dates from the installed platform's clock
    Json json;
    try {
        json = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const DecodingError&) {
        return 0;
    }
    roundTrip<DockConfiguration>(json);
    roundTrip<DockPreset>(json);
    roundTrip<WindowLayout>(json);
    roundTrip<DockItem>(json);
    roundTrip<DockStyle>(json);
    roundTrip<DockBehavior>(json);
    roundTrip<DockWidget>(json);
    roundTrip<DockColorTheme>(json);
    roundTrip<CGRectCodable>(json);
    roundTrip<NormalizedPoint>(json);
    return 0;
}
