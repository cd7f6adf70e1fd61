/*
 * Holds the process's one platform pointer, without owning it, dropping the shared instances and
 * redirecting the logger on each install.
 */
#include "Platform/Platform.hpp"

#include "Foundation/SharedInstance.hpp"

#include <cstdlib>
#include <iostream>

namespace korvane {
namespace {
Platform* installed = nullptr;
}

void Platform::install(Platform* platform) {
    // Runs while `installed` still holds the previous platform, so current() keeps answering with
    // it during the reset.
    SharedInstances::resetAll();
    installed = platform;
    if (platform != nullptr) {
        if (auto identifier = platform->bundle().bundleIdentifier()) {
            Logger::setBundleIdentifier(*identifier);
        }
        Logger::setSink(&platform->logSink());
    } else {
        Logger::setSink(nullptr);
    }
}

bool Platform::isInstalled() {
    return installed != nullptr;
}

Platform& Platform::current() {
    if (installed == nullptr) {
        std::cerr << "korvane: no platform installed\n";
        std::abort();
    }
    return *installed;
}

} // namespace korvane
