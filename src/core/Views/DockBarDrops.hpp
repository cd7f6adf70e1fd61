#pragma once

#include "Foundation/Scheduler.hpp"
#include "Foundation/Url.hpp"
#include "Models/DockItem.hpp"
#include "Platform/ItemProvider.hpp"
#include "Utilities/DockDisplayItems.hpp"
#include "Views/DockBarLayout.hpp"
#include "Views/DockItemEdits.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class DockRegistry;

// What a dock does with things dropped on it. On the bar, every dragged application, file,
// folder or web link becomes a new item at the dock's end, each saved as its load completes. On
// a row whose item takes files, the drop's files go to that item once all have loaded: an
// application opens them, a folder receives copies, a stack or a shelf gains them as children.
// A plain value: each load keeps its own copy, so a drop lands after the view that took it has
// been rebuilt. Every change re-reads the dock, and the target item, from the registry when it is
// applied, so drops, removals and edits that land in between are kept.
class DockBarDrops {
public:
    using Providers = std::vector<std::shared_ptr<ItemProvider>>;

    // A drop of more items than any selection a person drags (a runaway or hostile drag source)
    // is refused whole: each item is a write of the whole dock record, which grows with each one,
    // so such a drop would hold the loop for minutes and leave a dock no one can use. As many as a
    // dock shows.
    static constexpr std::size_t maximumBarDropCount = DockDisplayItems::maximumShownItems;

    DockBarDrops(DockRegistry& registry, Uuid dockID, std::string dockName, Scheduler& loop);

    // A drop on the bar: true when at least one provider offered a usable type (its load began).
    bool handleDrop(const Providers& providers) const;
    // A drop on a row showing `target`: a bar drop when the item takes no files; otherwise true
    // when at least one provider offers a file.
    bool handleDrop(const DockItem& target, const Providers& providers) const;

    // Appends an application or a file item for a local file, also for one that is gone since: an
    // application by its name's extension or by its content type.
    void addItem(const Url& url) const;
    // Appends a web link as it is, whatever its scheme: the link the user dropped is theirs to open.
    void addURLItem(const Url& url) const;
    // Hands a row drop's files to `target` (the item as the row showed it).
    void applyDrop(const std::vector<Url>& urls, const DockItem& target) const;

    // A loaded value as a URL; nullopt for one that is none, or a file URL whose path could not
    // name a file.
    static std::optional<Url> url(const ItemProvider::Item& loaded);
    // Copies each file into the folder and shows the copies in the file manager.
    static void copy(const std::vector<Url>& urls, const Url& folder);
    // An application bundle, or on this desktop an application's desktop entry; by the name's
    // extension, in any case.
    static bool isApplication(const Url& url);
    // `children` with a new child for each URL not among them yet (compared standardized): an
    // application for an application's location, else a file; or always a file.
    enum class ChildKinds { applicationsAndFiles, filesOnly };
    static std::vector<DockItem> appendingChildren(std::vector<DockItem> children,
                                                   const std::vector<Url>& urls, ChildKinds kinds);
    // The row a drag over `point` (view coordinates) targets: any row but a separator.
    static std::optional<std::string> rowAt(const DockBarLayout& layout, Point point);

    // Starts loading the provider's value of `type` as a URL, handed to `consume` on a later turn;
    // a load that fails or gives no URL is logged. True: the load began.
    bool loadURL(ItemProvider& provider, const char* type, std::function<void(const Url&)> consume) const;

private:
    std::optional<DockItem> currentItem(const Uuid& itemID) const;

    DockRegistry* registry_;
    Uuid dockID_;
    DockItemEdits edits_;
    Scheduler* loop_;
};

} // namespace korvane
