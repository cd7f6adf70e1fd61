#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Scheduler.hpp"
#include "Models/DockItem.hpp"
#include "Models/DockStyle.hpp"
#include "Models/DockWidget.hpp"
#include "Services/MochlingStore.hpp"
#include "Views/Widgets/DockWidgetTicker.hpp"

#include <functional>
#include <string>

namespace korvane {

// The virtual-pet tile: a small text face that follows the pet's mood (cycling through its
// species' idle faces on every tick) with the pet's name below; a click pets it. The pet's state
// lives in the store under the widget item's identifier; the view stores nothing and never
// changes its item.
class MochlingWidgetView {
public:
    using UpdateHandler = std::function<void(const DockItem&)>;

    // A pet's heartbeat: faces change and energy drains on the multiples of this many seconds.
    static constexpr double tickInterval = 1.6;
    // The name line never gets smaller than this.
    static constexpr double minimumNameFontSize = 7;
    // A face too wide for the tile may shrink down to this fraction of its size.
    static constexpr double faceMinimumScaleFactor = 0.4;
    static constexpr double nameOpacity = 0.7;
    static constexpr double lineSpacing = 1;

    MochlingWidgetView(DockItem item, DockWidget::PetConfiguration config, DockStyle style,
                       UpdateHandler onUpdate, MochlingStore& store, Scheduler& loop);
    MochlingWidgetView(const MochlingWidgetView&) = delete;
    MochlingWidgetView& operator=(const MochlingWidgetView&) = delete;

    DockItem item;
    DockWidget::PetConfiguration config;
    DockStyle style;
    // Given by the host; the pet never calls it.
    UpdateHandler onUpdate;

    DockWidgetTicker& ticker() { return ticker_; }
    MochlingStore& store() { return store_; }

    // Coming on screen starts the ticker: every timer tick then tires the pet by one step. The
    // start itself only redraws, so showing a pet again and again does not tire it.
    void appear();
    void disappear();
    // The click, and the accessibility action "Pet".
    void pet();

    MochlingStore::State state() const { return store_.state(item.id()); }
    MochlingStore::Mood mood() const { return store_.mood(item.id()); }
    std::string face() const;
    double faceSize() const;
    double nameFontSize() const;
    Color labelColor() const;
    // "happy", "sleepy" or "idle".
    std::string moodLabel() const;
    std::string tooltip() const;
    std::string accessibilityLabel() const;
    static constexpr const char* accessibilityActionName = "Pet";

private:
    int idleFaceCount() const;

    MochlingStore& store_;
    DockWidgetTicker ticker_;
    Cancellable tickSubscription_;
};

} // namespace korvane
