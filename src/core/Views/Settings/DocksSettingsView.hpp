#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/SubscriberList.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "Views/Settings/DockEditorView.hpp"
#include "Views/Settings/EmptySelectionPlaceholder.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The Docks page: a picker of the docks, add and remove buttons, and the editor of the chosen
// dock. The page starts with nothing selected each time it is shown.
class DocksSettingsView {
public:
    static constexpr std::string_view navigationTitle = "Docks";
    static constexpr std::string_view pickerTitle = "Dock";
    static constexpr std::string_view addTooltip = "Add new dock";
    static constexpr std::string_view removeTooltip = "Remove dock";

    struct DockChoice {
        Uuid id;
        std::string name;
    };

    DocksSettingsView(DockRegistry& registry, Scheduler& loop, AppIconOverrideStore& iconOverrides,
                      Dialogs& dialogs);
    DocksSettingsView(const DocksSettingsView&) = delete;
    DocksSettingsView& operator=(const DocksSettingsView&) = delete;

    // The picker's items, in the registry's order.
    std::vector<DockChoice> dockChoices() const;
    // The picker item shown: none when nothing is selected or the selected dock is gone.
    std::optional<std::size_t> pickerSelection() const;
    void selectDock(const Uuid& id);
    // A new dock "New Dock <count + 1>" with every other field at its default, selected at once.
    void addDock();
    // Removes the selected dock without confirmation and clears the selection.
    void removeSelected();
    bool canRemove() const { return selectedDockID_.has_value(); }
    // Kept even when its dock vanishes elsewhere: then no editor shows and removing stays possible.
    const std::optional<Uuid>& selectedDockID() const { return selectedDockID_; }

    // The editor of the selected dock while the registry holds it; nullptr otherwise.
    DockEditorView* editor() { return editor_.get(); }
    // What the pane shows in place of an editor: "Select a Dock" while docks exist, else
    // "No Docks"; none while an editor shows.
    std::optional<EmptySelectionPlaceholder> placeholder() const;

    // Called after every change of the selection, the editor or the registry's docks.
    [[nodiscard]] Cancellable observe(std::function<void()> handler) {
        return changed_.add(std::move(handler));
    }

private:
    void docksChanged(const std::vector<DockConfiguration>& docks);
    const DockConfiguration* selectedDock(const std::vector<DockConfiguration>& docks) const;

    DockRegistry& registry_;
    Scheduler& loop_;
    AppIconOverrideStore& iconOverrides_;
    Dialogs& dialogs_;
    std::optional<Uuid> selectedDockID_;
    std::unique_ptr<DockEditorView> editor_;
    SubscriberList<> changed_;
    Cancellable docksSubscription_;
};

} // namespace korvane
