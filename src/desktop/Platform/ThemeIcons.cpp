/*
 * Passes icon requests on to the installed platform's images when these are DesktopImages; with
 * any other images, or no platform, lookups give the null image and following does nothing.
 */
#include "Platform/ThemeIcons.hpp"

#include "Foundation/Cancellable.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/Platform.hpp"

namespace korvane {
namespace {

const DesktopImages* running() {
    return Platform::isInstalled() ? dynamic_cast<const DesktopImages*>(&Platform::current().images())
                                   : nullptr;
}

// Ends a following of the arrivals with the object it belongs to.
class ArrivalsFollowing : public QObject {
public:
    ArrivalsFollowing(QObject& owner, Cancellable following)
        : QObject(&owner), following_(std::move(following)) {}

private:
    Cancellable following_;
};

} // namespace

std::optional<QImage> ThemeIcons::image(const QString& name, int side) {
    const DesktopImages* images = running();
    // Not nullopt, which would tell the caller to wait for an icon that never comes.
    return images != nullptr ? images->themeIcon(name.toStdString(), side) : std::optional(QImage());
}

void ThemeIcons::followArrivals(QObject& owner, std::function<void()> arrived) {
    if (!Platform::isInstalled()) {
        return;
    }
    auto* images = dynamic_cast<DesktopImages*>(&Platform::current().images());
    if (images == nullptr) {
        return;
    }
    // Not leaked: `owner` is its QObject parent and deletes it, which destroys the Cancellable
    // held for the sink.
    new ArrivalsFollowing(owner, images->themeIconsArrived.sinkChanges(
                                     [arrived = std::move(arrived)](std::int64_t) { arrived(); }));
}

} // namespace korvane
