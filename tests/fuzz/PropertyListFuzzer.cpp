// Preference files as the system or a damaged disk may leave them: the property-list reader, the
// system-Dock reader and the Space monitor. What reads, less any entry left out as unreadable, must
// write and read back as the same value and the same text.
#include "Foundation/PropertyList.hpp"
#include "Foundation/PropertyListReading.hpp"
#include "Services/SpaceMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "SimulatedMac.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace korvane;

namespace {

// Equal values, a real that is not a number matching any other such real.
bool sameValue(const PropertyValue& a, const PropertyValue& b) {
    const auto* x = a.get<double>();
    const auto* y = b.get<double>();
    if (x != nullptr && y != nullptr) {
        return *x == *y || (std::isnan(*x) && std::isnan(*y));
    }
    const auto* arrayA = a.get<PropertyArray>();
    const auto* arrayB = b.get<PropertyArray>();
    if (arrayA != nullptr && arrayB != nullptr) {
        return std::equal(arrayA->begin(), arrayA->end(), arrayB->begin(), arrayB->end(), sameValue);
    }
    const auto* dictA = a.get<PropertyDictionary>();
    const auto* dictB = b.get<PropertyDictionary>();
    if (dictA != nullptr && dictB != nullptr) {
        return std::equal(
            dictA->begin(), dictA->end(), dictB->begin(), dictB->end(),
            [](const auto& p, const auto& q) { return p.first == q.first && sameValue(p.second, q.second); });
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SimulatedMac mac;
    // Owned here rather than shared, so that it goes before the simulated Mac it reads.
    static const std::unique_ptr<SpaceMonitor> monitor = SpaceMonitor::makeShared();
    static const std::filesystem::path spaces =
        mac.folders().homeDirectory() / "Library/Preferences/com.apple.spaces.plist";
    static const bool folderMade = std::filesystem::create_directories(spaces.parent_path());
    (void)folderMade;

    const Bytes bytes(data, data + size);
    const auto reading = readPropertyListKeepingReadableValues(bytes);
    if (const auto& value = reading.value) {
        if (const auto* dictionary = value->get<PropertyDictionary>()) {
            SystemDockReader::parseSnapshot(*dictionary);
        }
        const std::string first = writePropertyList(*value);
        const auto back = readPropertyList(Bytes(first.begin(), first.end()));
        if (!back || !sameValue(*back, *value) || writePropertyList(*back) != first) {
            std::fprintf(stderr, "Property list changed on its way back:\n%s\n", first.c_str());
            std::abort();
        }
    }
    std::ofstream(spaces, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    monitor->refresh();
    SystemDockReader::loadSnapshot(spaces);
    return 0;
}
