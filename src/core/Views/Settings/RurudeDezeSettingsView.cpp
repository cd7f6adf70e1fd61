/*
 * Drives a page that captures, lists, restores and deletes window layouts. The rows are built from
 * the registry at each call, while the page itself keeps the typed name, the selection, the last
 * capture notice and the last restore result. Capturing and restoring go through the manager and
 * deleting through the registry; a restore reports back through a callback, so its summary appears
 * only once that has run.
 */
#include "Views/Settings/RurudeDezeSettingsView.hpp"

#include "Services/PermissionMonitor.hpp"
#include "Utilities/DateText.hpp"

#include <algorithm>

namespace korvane {
namespace {

// The name as stored: without the spaces and tabs around it.
std::string trimmed(const std::string& text) {
    // For two spaces, "Work desk" and a tab, the first kept position is 2 and the last is 10, so 9
    // characters remain. The early return handles a blank text, for which there is no first
    // position.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

RurudeDezeSettingsView::RurudeDezeSettingsView(DockRegistry& registry, RurudeDezeManager& snapManager,
                                               AccessibilityPermissionMonitor& accessibilityMonitor,
                                               NotificationCenter& notifications, Scheduler& loop)
    : registry_(registry), snapManager_(snapManager), accessibilityMonitor_(accessibilityMonitor) {
    layoutsSubscription_ = registry_.windowLayouts.sink([this](const auto&) { changed(); });
    // Trust granted or withdrawn in the system's settings shows once the user comes back.
    activation_ = notifications.addObserver(applicationDidBecomeActiveNotification,
                                            lifetime_.guardLater(loop, [](RurudeDezeSettingsView& self) {
                                                self.accessibilityMonitor_.refreshIfNeeded();
                                            }));
}

void RurudeDezeSettingsView::appear() {
    accessibilityMonitor_.refreshIfNeeded();
}

std::string RurudeDezeSettingsView::caption(const WindowLayout& layout) {
    return std::to_string(layout.entries.size()) + " windows · " +
           DateText::format(layout.capturedAt, DateText::Style::mediumStyle, DateText::Style::shortStyle,
                            TimeZone::current());
}

std::vector<RurudeDezeSettingsView::Row> RurudeDezeSettingsView::rows() const {
    std::vector<Row> out;
    for (const WindowLayout& layout : *registry_.windowLayouts) {
        out.push_back({layout.id(), layout.name, caption(layout)});
    }
    return out;
}

void RurudeDezeSettingsView::selectLayout(const std::optional<Uuid>& id) {
    selectedLayoutID_ = id;
    changed();
}

void RurudeDezeSettingsView::setLayoutName(std::string name) {
    layoutName_ = std::move(name);
    changed();
}

// A name of only spaces or tabs counts as empty, and a capture already under way blocks a second
// one.
bool RurudeDezeSettingsView::captureEnabled() const {
    return !isCapturing_ && !trimmed(layoutName_).empty();
}

void RurudeDezeSettingsView::capture() {
    if (!captureEnabled()) {
        return;
    }
    isCapturing_ = true;
    // The permission is looked up again before the windows are captured, as it may have changed
    // since the page appeared.
    accessibilityMonitor_.refreshIfNeeded();
    const WindowLayout layout = snapManager_.captureLayout(trimmed(layoutName_));
    const std::size_t count = layout.entries.size();
    // One entry gives "Saved 1 window.", three give "Saved 3 windows.", and none gives the fixed
    // notice instead.
    captureNotice_ = count > 0 ? "Saved " + std::to_string(count) + " window" + (count == 1 ? "" : "s") + "."
                               : std::string(nothingCapturedNotice);
    // The name is emptied even when nothing was captured, so capturing stays disabled until a new
    // one is typed.
    layoutName_.clear();
    isCapturing_ = false;
    changed();
}

void RurudeDezeSettingsView::restoreSelected() {
    if (!selectedLayoutID_) {
        return;
    }
    const auto& layouts = *registry_.windowLayouts;
    // The selection is only an identifier and can outlive its layout, so it is looked up in the
    // current list; without a match the previous restore result stays.
    const auto found = std::find_if(layouts.begin(), layouts.end(), [&](const WindowLayout& layout) {
        return layout.id() == *selectedLayoutID_;
    });
    if (found == layouts.end()) {
        return;
    }
    snapManager_.restoreLayout(
        *found, lifetime_.guard([](RurudeDezeSettingsView& self, WindowLayout::RestoreResult result) {
            self.restoreResult_ = std::move(result);
            self.changed();
        }));
}

void RurudeDezeSettingsView::deleteSelected() {
    if (!selectedLayoutID_) {
        return;
    }
    // The identifier is copied first because the reset destroys it, and the selection is cleared
    // before the removal so that the layouts subscription does not run with a deleted layout still
    // selected.
    const Uuid id = *selectedLayoutID_;
    selectedLayoutID_.reset();
    registry_.removeWindowLayout(id);
    changed();
}

// Nothing is returned until a restore has reported. Zero counts leave their part unset: 4
// restored, 2 skipped and no failures give "4 windows restored" and "2 skipped (app not running)"
// with no failure text.
std::optional<RurudeDezeSettingsView::RestoreSummary> RurudeDezeSettingsView::restoreSummary() const {
    if (!restoreResult_) {
        return std::nullopt;
    }
    RestoreSummary summary{std::to_string(restoreResult_->restored) + " windows restored", {}, {}};
    if (restoreResult_->skipped >= 1) {
        summary.skipped = std::to_string(restoreResult_->skipped) + " skipped (app not running)";
    }
    if (!restoreResult_->failed.empty()) {
        summary.failed = std::to_string(restoreResult_->failed.size()) + " failed";
    }
    return summary;
}

} // namespace korvane
