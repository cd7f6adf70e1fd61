// The watchdog's own file readers: the system-Dock backup and its state file.
#include "DockBackup.hpp"
#include "Watchdog.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)korvane::watchdog::parseDockBackup(text);
    (void)korvane::watchdog::Watchdog::parseLastSeenRunning(text);
    return 0;
}
