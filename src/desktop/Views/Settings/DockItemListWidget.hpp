#pragma once

#include "Views/Settings/DockEditorView.hpp"

#include <QAbstractScrollArea>
#include <vector>

namespace korvane {

class DockItemRowWidget;

// The dock editor's item list: as tall as its rows up to a limit, scrolling through the others.
// Only the rows in view exist as widgets, each handed whichever item scrolls into its place, so a
// dock of any size costs the widgets of a few rows. They are real widgets, not painted rows, so
// every button of a row stays a control of its own to keyboards and assistive technologies.
class DockItemListWidget : public QAbstractScrollArea {
public:
    explicit DockItemListWidget(DockEditorView& editor);

    // The working copy changed: the list takes its items' number and shows its rows again.
    void itemsChanged();
    // The chosen application icons changed: the rows resolve their icons again.
    void iconsChanged();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    DockItemRowWidget* makeRow();
    // Every row's size, which follows the fonts and style.
    QSize rowSize() const;
    int pitch() const;
    void updateScrollRange();
    // Hands the rows in view their items and puts them in place.
    void placeRows();

    DockEditorView& editor_;
    // The rows made so far; row i of the list is shown by rows_[i % rows_.size()], so scrolling by
    // a row hands one widget a new item.
    std::vector<DockItemRowWidget*> rows_;
    int iconsRevision_ = 0;
};

} // namespace korvane
