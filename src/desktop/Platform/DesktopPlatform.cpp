#include "Platform/DesktopPlatform.hpp"

namespace korvane {

DesktopPlatform::DesktopPlatform() {
    Platform::install(this);
}

DesktopPlatform::~DesktopPlatform() {
    if (Platform::isInstalled() && &Platform::current() == this) {
        Platform::install(nullptr);
    }
}

} // namespace korvane
