/*
 * Keeps an editor in step with the selected dock's id. Selecting a dock and each publication of
 * the registry lead to docksChanged(), which looks the id up in the list, then drops, updates or
 * creates the editor and notifies the observers.
 */
#include "Views/Settings/DocksSettingsView.hpp"

#include "Platform/SymbolName.hpp"

#include <algorithm>
#include <utility>

namespace korvane {

DocksSettingsView::DocksSettingsView(DockRegistry& registry, Scheduler& loop,
                                     AppIconOverrideStore& iconOverrides, Dialogs& dialogs)
    : registry_(registry), loop_(loop), iconOverrides_(iconOverrides), dialogs_(dialogs) {
    // The handler uses `editor_` and `changed_`. The subscription is declared after them, so it is
    // destroyed first.
    docksSubscription_ =
        registry_.docks.sink([this](const std::vector<DockConfiguration>& docks) { docksChanged(docks); });
}

std::vector<DocksSettingsView::DockChoice> DocksSettingsView::dockChoices() const {
    std::vector<DockChoice> choices;
    for (const DockConfiguration& dock : *registry_.docks) {
        choices.push_back({dock.id(), dock.name});
    }
    return choices;
}

std::optional<std::size_t> DocksSettingsView::pickerSelection() const {
    const auto& docks = *registry_.docks;
    const DockConfiguration* dock = selectedDock(docks);
    if (dock == nullptr) {
        return std::nullopt;
    }
    // selectedDock() points into this same vector, so the distance from its start is the index: 2
    // for the third dock.
    return static_cast<std::size_t>(dock - docks.data());
}

void DocksSettingsView::selectDock(const Uuid& id) {
    selectedDockID_ = id;
    docksChanged(*registry_.docks);
}

void DocksSettingsView::addDock() {
    DockConfiguration::Parameters parameters;
    parameters.name = "New Dock " + std::to_string(registry_.docks->size() + 1);
    const DockConfiguration dock(parameters);
    // The dock must be in the registry before it is selected, or the lookup would find nothing and
    // no editor would be made.
    registry_.addDock(dock);
    selectDock(dock.id());
}

void DocksSettingsView::removeSelected() {
    if (!selectedDockID_) {
        return;
    }
    // The selection is cleared before the removal, so observers told of the removal already find
    // canRemove() false.
    const Uuid id = *std::exchange(selectedDockID_, std::nullopt);
    registry_.removeDock(id);
}

std::optional<EmptySelectionPlaceholder> DocksSettingsView::placeholder() const {
    if (editor_) {
        return std::nullopt;
    }
    if (!registry_.docks->empty()) {
        return EmptySelectionPlaceholder{"Select a Dock", namedSymbol("dock.rectangle"),
                                         "Choose a dock from the menu above to configure it."};
    }
    return EmptySelectionPlaceholder{"No Docks", namedSymbol("dock.rectangle"),
                                     "Create your first dock to get started."};
}

const DockConfiguration* DocksSettingsView::selectedDock(const std::vector<DockConfiguration>& docks) const {
    if (!selectedDockID_) {
        return nullptr;
    }
    const auto it = std::find_if(docks.begin(), docks.end(),
                                 [&](const DockConfiguration& d) { return d.id() == *selectedDockID_; });
    return it == docks.end() ? nullptr : &*it;
}

void DocksSettingsView::docksChanged(const std::vector<DockConfiguration>& docks) {
    const DockConfiguration* dock = selectedDock(docks);
    if (dock == nullptr) {
        // A pending save of the editor still runs after it has gone.
        editor_.reset();
    } else if (editor_ && editor_->dockID() == dock->id()) {
        // The same dock keeps its editor, and with it the unsaved edits; a new editor would start
        // from the registry's record.
        editor_->configChanged(*dock);
    } else {
        editor_ = std::make_unique<DockEditorView>(*dock, registry_, loop_, iconOverrides_, dialogs_);
    }
    changed_.notify();
}

} // namespace korvane
