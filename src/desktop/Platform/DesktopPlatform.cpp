#include "Platform/DesktopPlatform.hpp"

#include <unistd.h>

namespace korvane {

DesktopPlatform::DesktopPlatform() {
    if (spaces_) {
        defaults_.setSpacesDomain([this] { return spaces_->preferences(); });
    }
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

DesktopEntryIndex DesktopPlatform::loadEntries() {
    auto index = DesktopEntryIndex::load(DesktopEntryIndex::standardFolders());
    index.report();
    return index;
}

void DesktopPlatform::entriesRead(DesktopEntryIndex index) {
    index.report();
    entryIndex_ = std::move(index);
    if (applications_) {
        applications_->entriesChanged();
    }
    entryFoldersWatch_.follow(entryIndex_.folders());
}

DesktopPlatform::~DesktopPlatform() {
    if (Platform::isInstalled() && &Platform::current() == this) {
        Platform::install(nullptr);
    }
}

} // namespace korvane
