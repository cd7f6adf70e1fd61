#include "X11/X11Spaces.hpp"

#include "Utilities/DesktopVisibility.hpp"

#include <algorithm>

namespace korvane {

X11Spaces::X11Spaces(X11WindowTracker& tracker, NotificationCenter& distributedCenter, Scheduler& loop)
    : tracker_(tracker), distributedCenter_(distributedCenter), loop_(loop) {
    observer_ = tracker_.observe([this](const X11WindowTracker::Event& event) { handle(event); });
    applyShowingDesktop();
}

PropertyDictionary X11Spaces::preferences() const {
    PropertyArray spaces;
    for (std::uint32_t i = 0; i < tracker_.numberOfDesktops(); ++i) {
        spaces.emplace_back(PropertyDictionary{{"uuid", std::to_string(i + 1)}, {"type", std::int64_t{0}}});
    }
    const std::uint32_t current = std::min(tracker_.currentDesktop(), tracker_.numberOfDesktops() - 1);
    PropertyDictionary monitor{{"Current Space", PropertyDictionary{{"uuid", std::to_string(current + 1)}}},
                               {"Spaces", std::move(spaces)}};
    return PropertyDictionary{
        {"SpacesDisplayConfiguration",
         PropertyDictionary{
             {"Management Data", PropertyDictionary{{"Monitors", PropertyArray{std::move(monitor)}}}}}}};
}

void X11Spaces::handle(const X11WindowTracker::Event& event) {
    if (event.change == X11WindowTracker::Change::desktops) {
        distributedCenter_.post(activeSpaceDidChangeNotification);
        // A Space change ends Show Desktop on a later turn; the desktop's own state is set after it.
        applyShowingDesktop();
    } else if (event.change == X11WindowTracker::Change::showingDesktop) {
        applyShowingDesktop();
    }
}

// The desktop says whether it is shown, so its state is set rather than toggled as the
// notification of the key press would.
void X11Spaces::applyShowingDesktop() {
    loop_.post(lifetime_.guard(
        [](X11Spaces& self) { DesktopVisibility::setShowDesktopActive(self.tracker_.isShowingDesktop()); }));
}

} // namespace korvane
