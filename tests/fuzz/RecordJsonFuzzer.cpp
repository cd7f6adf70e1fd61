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
#include <string>
#include <utility>

using namespace korvane;

namespace {

// What decoding gives: the record's encoded text, or the error's message.
template <class R> std::pair<std::optional<R>, std::string> decodeOutcome(const JsonValue& json) {
    try {
        R record = decodeJson<R>(json);
        std::string text = writeJsonPretty(encodeJson(record));
        return {std::move(record), std::move(text)};
    } catch (const DecodingError& e) {
        return {std::nullopt, e.what()};
    }
}

// The parsed document and a tree of the same text decode alike: the same record or the same
// message.
template <class R> void roundTrip(const JsonDocument& document, const Json& tree) {
    const auto [record, first] = decodeOutcome<R>(document.root());
    if (const auto fromTree = decodeOutcome<R>(tree).second; fromTree != first) {
        std::fprintf(stderr, "Document and tree decode apart:\n%s\n---\n%s\n", first.c_str(),
                     fromTree.c_str());
        std::abort();
    }
    if (!record) {
        return;
    }
    // Past this point nothing may throw: an exception ends the run as a finding.
    const std::string second = writeJsonPretty(encodeJson(decodeJson<R>(JsonDocument(first).root())));
    if (first != second) {
        std::fprintf(stderr, "Record changed on its way back:\n%s\n---\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SimulatedMac mac; // records stamp dates from the installed platform's clock
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<JsonDocument> document;
    Json tree;
    try {
        document.emplace(text);
    } catch (const DecodingError&) {
        return 0;
    }
    // The tree is what code that changes a file reads; it takes the same texts.
    tree = parseJson(text);
    roundTrip<DockConfiguration>(*document, tree);
    roundTrip<DockPreset>(*document, tree);
    roundTrip<WindowLayout>(*document, tree);
    roundTrip<DockItem>(*document, tree);
    roundTrip<DockStyle>(*document, tree);
    roundTrip<DockBehavior>(*document, tree);
    roundTrip<DockWidget>(*document, tree);
    roundTrip<DockColorTheme>(*document, tree);
    roundTrip<CGRectCodable>(*document, tree);
    roundTrip<NormalizedPoint>(*document, tree);
    return 0;
}
