#pragma once

#include "Models/DockItem.hpp"
#include "Views/Settings/DockItemEditorRow.hpp"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace korvane {

// One row of the dock editor's item list (a DockItemEditorRow): the item's icon, its label over its kind, the
// "Icon…" button of an application and the remove button. The list hands a row whichever item scrolls into
// its place, and the row's buttons act on the item it shows at the time.
class DockItemRowWidget : public QWidget {
public:
    // Edge of the item's icon, in points.
    static constexpr int iconSize = 24;

    // `rowFor` makes the editor's row of an item shown.
    DockItemRowWidget(std::function<DockItemEditorRow(const DockItem&)> rowFor, QWidget* parent);

    // Every row is as tall as one with both lines of text and the "Icon…" button, whatever it
    // shows, so the list's rows are all of one height.
    QSize sizeHint() const override;

    // Shows `item`. Its icon is resolved again only for a changed item or after the chosen
    // application icons changed (`iconsRevision`).
    void showItem(const DockItem& item, int iconsRevision);

private:
    std::function<DockItemEditorRow(const DockItem&)> rowFor_;
    std::optional<DockItemEditorRow> row_;
    int iconsRevision_ = 0;
    QLabel* icon_;
    QLabel* label_;
    QLabel* kind_;
    QPushButton* replace_;
    QToolButton* remove_;
};

} // namespace korvane
