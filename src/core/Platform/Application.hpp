#pragma once

#include <compare>
#include <cstdint>

namespace korvane {

struct OperatingSystemVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;
    auto operator<=>(const OperatingSystemVersion&) const = default;
};

// The running application itself.
class Application {
public:
    virtual ~Application() = default;
    // Asks the application to quit; the quit sequence runs on a later turn of the main loop.
    virtual void terminate() = 0;
    // This process's identifier.
    virtual std::int32_t processIdentifier() const = 0;
    // The operating system's version as major, minor and patch numbers.
    virtual OperatingSystemVersion operatingSystemVersion() const = 0;
};

} // namespace korvane
