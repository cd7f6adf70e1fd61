/*
 * Installs the host as the current platform once its members exist, and keeps the desktop entry
 * index fresh. A finished read arrives in entriesRead, which replaces the index, tells the running
 * applications and points the folder watch at the folders just found.
 */
#include "Platform/DesktopPlatform.hpp"

#include "Foundation/Logger.hpp"

#include <unistd.h>

namespace korvane {

DesktopPlatform::DesktopPlatform() {
    if (spaces_) {
        defaults_.setSpacesDomain([this] { return spaces_->preferences(); });
    }
    // The folders are watched from before the first walk, so that a change during it is read too.
    entryReader_.read();
    Platform::install(this);
}

RunningApplication DesktopPlatform::ownApplication() const {
    RunningApplication own;
    own.bundleUrl = bundle_.bundleUrl();
    own.bundleIdentifier = DesktopBundleInfo::identifier;
    own.processIdentifier = static_cast<std::int32_t>(::getpid());
    own.activationPolicy = RunningApplication::ActivationPolicy::regular;
    own.localizedName = "Korvane";
    return own;
}

void DesktopPlatform::entriesRead(DesktopEntryIndex index) {
    Logger::dock().debug("Read %lu desktop entries under %lu folders.", index.size(), index.folders().size());
    index.report();
    entryIndex_ = std::move(index);
    if (applications_) {
        applications_->entriesChanged();
    }
    // Taken from the member, because the argument has been moved from.
    entryFoldersWatch_.follow(entryIndex_.folders());
}

DesktopPlatform::~DesktopPlatform() {
    // Another platform may have been installed since, and that one must stay.
    if (Platform::isInstalled() && &Platform::current() == this) {
        Platform::install(nullptr);
    }
}

} // namespace korvane
