#pragma once

#include "Views/TransientPopover.hpp"
#include "Views/Widgets/ShelfWidgetView.hpp"

#include <functional>

class QVBoxLayout;

namespace korvane {

// The shelf's contents popover: the header with the count, then the staged files (each with its
// open, reveal and remove buttons) and "Clear All", or the hint on an empty shelf. It draws the
// shelf view it is given and hands every button to it; the shelf widget places and closes it.
class ShelfPopover final : public TransientPopover {
public:
    explicit ShelfPopover(X11Connection* x, QWidget* parent = nullptr);

    // Draws `view`'s files; the buttons act on it. Called again after every change of the record.
    void setView(ShelfWidgetView* view);
    // Called when the popover closes, by "Clear All", a click elsewhere, Escape or its tile hiding.
    std::function<void()> onClosed;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    // As high as the content needs at the fixed width.
    void fitContent();
    QWidget* fileRow(const DockItem& child);

    ShelfWidgetView* view_ = nullptr;
    QVBoxLayout* layout_;
};

} // namespace korvane
