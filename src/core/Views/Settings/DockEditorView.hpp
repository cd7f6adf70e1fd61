#pragma once

#include "Foundation/Binding.hpp"
#include "Foundation/Cancellable.hpp"
#include "Foundation/Color.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Scheduler.hpp"
#include "Foundation/Url.hpp"
#include "Models/DockConfiguration.hpp"
#include "Platform/Dialogs.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace korvane {

// The editor of one dock on the Docks page. Every control edits a working copy, `draft()`; the
// copy is saved through the registry 0.15 s after the last change that makes it differ from the
// registry's record, or at once by "Apply", and every save puts a few fields back to their fixed
// values. A change of the same dock made elsewhere while the editor is open is taken into the
// working copy without losing the edits made here.
class DockEditorView {
public:
    // Long enough that typing a name or dragging a slider makes one save, short enough that the
    // dock on screen follows the edit at once.
    static constexpr double saveDelay = 0.15;
    static constexpr std::string_view namePlaceholder = "Name";
    static constexpr std::string_view applyTitle = "Apply";

    DockEditorView(DockConfiguration config, DockRegistry& registry, Scheduler& loop,
                   AppIconOverrideStore& iconOverrides, Dialogs& dialogs);
    DockEditorView(const DockEditorView&) = delete;
    DockEditorView& operator=(const DockEditorView&) = delete;
    // Leaving the editor does not drop its pending save: the last edits are still saved once
    // their delay has passed (onto the registry's record of that dock, if it still holds one).
    ~DockEditorView() = default;

    const Uuid& dockID() const;
    const DockConfiguration& draft() const;
    // Called with the working copy after each change of it.
    [[nodiscard]] Cancellable observe(std::function<void(const DockConfiguration&)> handler);
    // Called after each change of the chosen application icons, and of the installed applications'
    // entries (an entry's icon replaced), which items show without their record changing: the
    // items' icons are to be resolved again.
    [[nodiscard]] Cancellable observeIcons(std::function<void()> handler);
    bool hasPendingSave() const;

    // The page hands in the registry's record of the dock each time the registry publishes.
    void configChanged(const DockConfiguration& config);
    // Any control: changes the working copy and, when it now differs from the record, starts the
    // save delay again.
    void edit(const std::function<void(DockConfiguration&)>& change);
    // "Apply": drops the pending save and saves now.
    void save();

    // The fields every save fixes, the placement rules, and a rounded chrome's matching radius.
    static DockConfiguration normalized(DockConfiguration draft);

    // Placement: a pinned dock takes the orientation of its new edge; a floating one keeps its own.
    void setDockEdge(DockEdge edge);
    // Appearance: the rounded shape keeps the radius that matches the system Dock, through a
    // shape change, an icon size change, and "Match macOS".
    void setShape(DockChromeShape shape);
    void setIconSize(double iconSize);
    void matchMacOS();
    void setTint(const Color& color);
    void clearTint();
    // The Icon Size slider's value: the draft's icon size, written through setIconSize.
    Binding<double> iconSizeBinding();
    // The tint well's colour: the draft's own tint, if it has one that reads; writing a colour
    // sets it, writing none clears it.
    Binding<std::optional<Color>> tintBinding();
    // The colour the tint well shows: the stored tint, else the theme's, else `accentColor`.
    Color tintColor(const Color& accentColor) const;

    // Contents: each addition is appended at the end.
    // "Add App…": the applications chosen in the application chooser; cancelling adds nothing.
    void addApp();
    void addApps(const std::vector<Url>& applications);
    void addFolder();
    void addWidget(const DockWidget& widget);
    void addSeparator();
    void removeItem(const Uuid& itemID);
    // Replaces the first item with the same id; nothing happens when there is none.
    void changeItem(const DockItem& item);
    // An application with a bundle identifier gets the icon for all its items through the
    // override store (the dock's record is not changed); any other application keeps the file's
    // bytes as its own image. An unreadable file changes nothing, and neither does an image too
    // large for an icon, or for the dock to be saved with it (the user is told, see
    // CustomIconChoice).
    void replaceIcon(const DockItem& item, const Url& file);
    // "Icon…": the same with the file chosen in the icon chooser; cancelling changes nothing.
    void replaceIcon(const DockItem& item);

private:
    // Restarts the save delay.
    void scheduleSave();

    struct Session;

    std::shared_ptr<Session> session_;
    AppIconOverrideStore& iconOverrides_;
    Dialogs& dialogs_;
    // Last: an icon file read after the editor went changes nothing.
    LifetimeToken<DockEditorView> lifetime_{this};
};

} // namespace korvane
