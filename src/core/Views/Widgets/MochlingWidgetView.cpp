/*
 * Drives a pet's face from a repeating ticker and reads its mood and frame from the store on each
 * call. While the tile is shown, each new fire count makes the store tick this item; face() then
 * picks the text for the mood. appear() and disappear() pair up, and the item's identifier ties
 * every store call to the same pet.
 */
#include "Views/Widgets/MochlingWidgetView.hpp"

#include "Foundation/Rounding.hpp"
#include "Views/DockWidgetTile.hpp"

#include <algorithm>

namespace korvane {
namespace {

// The face takes a bit more than a third of the icon, the name a bit more than a third of that.
constexpr double faceRatio = 0.38;
constexpr double nameRatio = 0.38;

} // namespace

MochlingWidgetView::MochlingWidgetView(DockItem item, DockWidget::PetConfiguration config, DockStyle style,
                                       UpdateHandler onUpdate, MochlingStore& store, Scheduler& loop)
    : item(std::move(item))
    , config(std::move(config))
    , style(std::move(style))
    , onUpdate(std::move(onUpdate))
    , store_(store)
    , ticker_(loop) {}

// Calling this again while subscribed adds no second subscription, so one fire never ticks the pet
// twice. The subscription is in place before the ticker starts.
void MochlingWidgetView::appear() {
    if (!tickSubscription_.isActive()) {
        // The count announced at subscription is the present one, not a tick.
        tickSubscription_ =
            ticker_.fireCount.sink([this, seen = *ticker_.fireCount](std::uint64_t fires) mutable {
                if (fires != seen) {
                    seen = fires;
                    store_.tick(item.id(), idleFaceCount());
                }
            });
    }
    ticker_.start(tickInterval);
}

// Dropping the subscription makes the next appear() take the fire count afresh, so older fires are
// not counted as a tick.
void MochlingWidgetView::disappear() {
    ticker_.invalidate();
    tickSubscription_.cancel();
}

void MochlingWidgetView::pet() {
    store_.pet(item.id());
}

int MochlingWidgetView::idleFaceCount() const {
    return static_cast<int>(config.species.idleFaces().size());
}

std::string MochlingWidgetView::face() const {
    const auto species = config.species;
    switch (mood()) {
    case MochlingStore::Mood::happy:
        return std::string(species.happyFace());
    case MochlingStore::Mood::sleepy:
        return std::string(species.sleepyFace());
    case MochlingStore::Mood::idle:
        break;
    }
    const auto faces = species.idleFaces();
    // Also keeps the remainder below from dividing by zero.
    if (faces.empty()) {
        return std::string(species.happyFace());
    }
    // With four faces, a stored frame of 6 shows face 2, and -1 shows face 3, as the second
    // remainder lifts negative results into range.
    const int count = static_cast<int>(faces.size());
    // The frame of another species' cycle may be past this one's end.
    const int frame = ((state().idleFrame % count) + count) % count;
    return std::string(faces[static_cast<std::size_t>(frame)]);
}

double MochlingWidgetView::faceSize() const {
    return nearest(style.resolvedIconSize() * faceRatio);
}

double MochlingWidgetView::nameFontSize() const {
    // Derived from the rounded face size: a face of 10 asks for 3.8, so the minimum of 7 applies.
    return std::max(minimumNameFontSize, nearest(faceSize() * nameRatio));
}

Color MochlingWidgetView::labelColor() const {
    return DockWidgetTile::labelColor(style);
}

std::string MochlingWidgetView::moodLabel() const {
    switch (mood()) {
    case MochlingStore::Mood::happy:
        return "happy";
    case MochlingStore::Mood::sleepy:
        return "sleepy";
    case MochlingStore::Mood::idle:
        return "idle";
    }
    return "idle";
}

std::string MochlingWidgetView::tooltip() const {
    return "Pet " + config.name;
}

std::string MochlingWidgetView::accessibilityLabel() const {
    return config.name + ", " + moodLabel();
}

} // namespace korvane
