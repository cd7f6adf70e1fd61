/*
 * Turns a dock's record and the application lists passed in into an ordered list of rows, then
 * measures that list. Building the rows comes first: lengths, gaps and slot counts are taken from
 * the finished list, so they cannot disagree with what it contains. A row keeps just its kind with
 * its payload and an optional span, and derives its identifier, item and length from them at each
 * call. Nothing is cached between calls.
 */
#include "Utilities/DockDisplayItems.hpp"

#include "Models/DockConfiguration.hpp"
#include "Utilities/StandardizedUrlSet.hpp"

#include <algorithm>

namespace korvane {
namespace {

// The path as the file system names it: percent-decoded, without the trailing "/" that bundle
// URLs of directories carry (the root keeps its one "/").
std::string fileSystemPath(const Url& url) {
    std::string path = url.path();
    // The size test keeps a lone "/" and guards back() against an empty path.
    // "/Applications/Foo.app/" becomes "/Applications/Foo.app", so both spellings give a row the
    // same identifier.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool isLiveDockWidget(const DockItem& item) {
    const DockWidget* widget = item.kind.widget();
    return widget != nullptr && widget->tag() == DockWidget::Tag::liveDock;
}

// The applications the dock holds itself, top level only: applications inside stacks still show
// as running extras.
StandardizedUrlSet pinnedApplications(const DockConfiguration& config) {
    // Works on the shown items, not the whole record: an application past the limit has no row of
    // its own, so while it runs it can still appear among the extras.
    const auto shown = DockDisplayItems::shownItems(config);
    StandardizedUrlSet pinned;
    pinned.reserve(shown.size());
    for (const auto& item : shown) {
        if (item.kind.tag() == DockItem::Kind::Tag::app) {
            // target() is dereferenced without a null check, which relies on the tag test above:
            // an application item has a target.
            pinned.insert(*item.kind.target());
        }
    }
    return pinned;
}

} // namespace

std::span<const DockItem> DockDisplayItems::shownItems(const DockConfiguration& config) {
    // The minimum keeps first() within the span's size, which it requires. The span points into
    // config.items, so it must not outlive the configuration or a change to that vector.
    return std::span<const DockItem>(config.items).first(std::min(config.items.size(), maximumShownItems));
}

std::string DockDisplayItems::Row::id() const {
    switch (kind.tag()) {
    case Kind::Tag::pinned:
        return kind.item()->id().uuidString();
    case Kind::Tag::runningApp:
        return "running-" + fileSystemPath(*kind.url());
    case Kind::Tag::runningAppsSeparator:
        return "separator-running";
    }
    return {};
}

DockItem DockDisplayItems::Row::dockItem() const {
    switch (kind.tag()) {
    case Kind::Tag::pinned:
        return *kind.item();
    case Kind::Tag::runningApp:
        return DockItem(DockItem::Kind::app(*kind.url()), std::nullopt, std::nullopt);
    case Kind::Tag::runningAppsSeparator:
        break;
    }
    return DockItem(DockItem::Kind::separator(), std::nullopt, std::nullopt);
}

// A separator comes from two places: the row that rows() puts before the running applications,
// which carries no item, and an item of the dock's own that is a separator. Both have to answer
// true, since lengths and slot counts depend on it.
bool DockDisplayItems::Row::isSeparator() const {
    if (kind.tag() == Kind::Tag::runningAppsSeparator) {
        return true;
    }
    const DockItem* item = kind.item();
    return item != nullptr && item->isSeparator();
}

std::optional<Uuid> DockDisplayItems::Row::pinnedItemID() const {
    if (const DockItem* item = kind.item()) {
        return item->id();
    }
    return std::nullopt;
}

std::optional<DockWidget> DockDisplayItems::Row::widget() const {
    // Only the dock's own items can be widgets; the items made for the other rows never are.
    if (const DockItem* item = kind.item()) {
        return item->widget();
    }
    return std::nullopt;
}

// Running applications answer with their payload, pinned ones with their item's target. Pinned
// items of other kinds give none, and so does the separator row.
std::optional<Url> DockDisplayItems::Row::bundleURL() const {
    if (const Url* url = kind.url()) {
        return *url;
    }
    const DockItem* item = kind.item();
    if (item != nullptr && item->kind.tag() == DockItem::Kind::Tag::app) {
        return *item->kind.target();
    }
    return std::nullopt;
}

double DockDisplayItems::Row::span() const {
    // The override must be looked at before the widget: a live-Dock row mirroring 7 applications
    // is 7 cells long, whatever span the widget itself reports.
    if (spanOverride) {
        return *spanOverride;
    }
    if (const DockItem* item = kind.item()) {
        if (const DockWidget* widget = item->kind.widget()) {
            return widget->mainAxisSpan();
        }
    }
    return 1;
}

double DockDisplayItems::Row::mainAxisLength(const DockStyle& style, Orientation orientation) const {
    // Separators leave before the span is read, because span() would count them as one full cell.
    if (isSeparator()) {
        return separatorLength;
    }
    const double cell = orientation.isHorizontal() ? style.resolvedIconSize() : style.iconCellHeight();
    // A row spanning 3 cells of 48 points is 144 points long; no icon spacing is added for the
    // cells inside it.
    return span() * cell;
}

std::vector<DockDisplayItems::Row> DockDisplayItems::rows(const DockConfiguration& config,
                                                          const std::vector<Url>& systemDockApps,
                                                          const std::vector<Url>& runningApps) {
    // The live-Dock widget holds one cell per mirrored application, and one cell while it mirrors
    // none, so it never vanishes.
    const double liveSpan = std::max<double>(1, static_cast<double>(systemDockApps.size()));
    const auto shown = shownItems(config);
    std::vector<Row> out;
    // The extra 1 is for the separator, so the vector never has to grow while it is filled.
    out.reserve(shown.size() + runningApps.size() + 1);
    for (const auto& item : shown) {
        out.emplace_back(Row::Kind::pinned(item),
                         isLiveDockWidget(item) ? std::optional<double>(liveSpan) : std::nullopt);
    }

    const StandardizedUrlSet pinned = pinnedApplications(config);
    bool separatorAdded = false;
    for (const auto& url : runningApps) {
        if (pinned.contains(url)) {
            continue;
        }
        // The separator waits for the first application that passes the pinned test, so a dock
        // whose running applications are all pinned does not end in a stray rule. With A pinned
        // and A, B and C running, the rows are A, separator, B, C.
        if (!separatorAdded) {
            out.emplace_back(Row::Kind::runningAppsSeparator(), std::nullopt);
            separatorAdded = true;
        }
        out.emplace_back(Row::Kind::runningApp(url), std::nullopt);
    }
    return out;
}

DockDisplayItems::Metrics DockDisplayItems::metrics(const std::vector<Row>& rows, const DockStyle& style,
                                                    Orientation orientation) {
    // This case must leave early: further down, zero rows would give a gap count of -1.
    if (rows.empty()) {
        // An empty dock is one cell long, so it stays something to point at and drop onto.
        return {orientation.isHorizontal() ? style.resolvedIconSize() : style.iconCellHeight(), 0, false};
    }
    Metrics metrics = Metrics::empty;
    for (const auto& row : rows) {
        metrics.contentLength += row.mainAxisLength(style, orientation);
        const DockItem* item = row.kind.item();
        metrics.containsWidgets =
            metrics.containsWidgets || (item != nullptr && item->kind.widget() != nullptr);
    }
    // Separator rows count like the others here, so a rule has icon spacing on both sides when it
    // stands between two rows.
    metrics.gapCount = static_cast<int>(rows.size()) - 1;
    return metrics;
}

DockDisplayItems::Metrics DockDisplayItems::metrics(const DockConfiguration& config,
                                                    const std::vector<Url>& systemDockApps,
                                                    const std::vector<Url>& runningApps) {
    return metrics(rows(config, systemDockApps, runningApps), config.style, config.effectiveOrientation());
}

int DockDisplayItems::iconSlotCount(const DockConfiguration& config, const std::vector<Url>& systemDockApps,
                                    const std::vector<Url>& runningApps) {
    const auto all = rows(config, systemDockApps, runningApps);
    // Counts rows, not cells: a widget spanning several cells is still one slot.
    const auto slots =
        std::count_if(all.begin(), all.end(), [](const Row& row) { return !row.isSeparator(); });
    return std::max(1, static_cast<int>(slots));
}

} // namespace korvane
