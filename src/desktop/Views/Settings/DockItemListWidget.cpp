#include "Views/Settings/DockItemListWidget.hpp"

#include "Views/Settings/DockContentsCard.hpp"
#include "Views/Settings/DockItemRowWidget.hpp"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace korvane {
namespace {

// Space between two rows, in points: the card's own row spacing.
constexpr int rowGap = 8;

} // namespace

DockItemListWidget::DockItemListWidget(DockEditorView& editor) : editor_(editor) {
    setObjectName(QStringLiteral("DockItemList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // The card's plate shows through, as behind its other rows.
    viewport()->setAutoFillBackground(false);
    makeRow();
    itemsChanged();
}

DockItemRowWidget* DockItemListWidget::makeRow() {
    auto* row =
        new DockItemRowWidget([this](const DockItem& item) { return editor_.itemRow(item); }, viewport());
    row->hide();
    rows_.push_back(row);
    return row;
}

QSize DockItemListWidget::rowSize() const {
    return rows_.front()->sizeHint();
}

int DockItemListWidget::pitch() const {
    return rowSize().height() + rowGap;
}

QSize DockItemListWidget::sizeHint() const {
    const auto rows = static_cast<int>(DockContentsCard::listedRows(editor_.draft().items.size()));
    return {rowSize().width(), std::max(rows * pitch() - rowGap, 0)};
}

QSize DockItemListWidget::minimumSizeHint() const {
    // Not the width of what the rows show now: a long name is cut rather than widening the card.
    return {QAbstractScrollArea::minimumSizeHint().width(), sizeHint().height()};
}

void DockItemListWidget::itemsChanged() {
    const int height = sizeHint().height();
    if (minimumHeight() != height || maximumHeight() != height) {
        setFixedHeight(height);
    }
    updateScrollRange();
    placeRows();
}

void DockItemListWidget::iconsChanged() {
    ++iconsRevision_;
    placeRows();
}

void DockItemListWidget::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    itemsChanged();
}

void DockItemListWidget::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // The rows have taken the new font or style already.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        itemsChanged();
    }
}

void DockItemListWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    placeRows();
}

void DockItemListWidget::scrollContentsBy(int, int) {
    // The rows are put in place anew rather than the viewport's pixels moved.
    placeRows();
}

void DockItemListWidget::updateScrollRange() {
    const auto count = static_cast<long long>(editor_.draft().items.size());
    const long long contentHeight = std::max(count * pitch() - rowGap, 0LL);
    const long long range = std::max(contentHeight - viewport()->height(), 0LL);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(std::min<long long>(range, std::numeric_limits<int>::max())));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(pitch());
}

void DockItemListWidget::placeRows() {
    // A viewport not yet laid out has a size of its own; the rows are placed once it shows.
    if (!isVisible()) {
        return;
    }
    const std::vector<DockItem>& items = editor_.draft().items;
    const int offset = verticalScrollBar()->value();
    const int height = viewport()->height();
    const auto shown = DockContentsCard::shownRows(offset, height, pitch(), items.size());
    while (rows_.size() < shown.end - shown.first) {
        makeRow();
    }
    std::vector<bool> used(rows_.size(), false);
    for (std::size_t i = shown.first; i < shown.end; ++i) {
        const std::size_t slot = i % rows_.size();
        DockItemRowWidget* row = rows_[slot];
        row->showItem(items[i], iconsRevision_);
        const long long top = static_cast<long long>(i) * pitch() - offset;
        row->setGeometry(0, static_cast<int>(top), viewport()->width(), pitch() - rowGap);
        row->show();
        used[slot] = true;
    }
    for (std::size_t slot = 0; slot < rows_.size(); ++slot) {
        if (!used[slot]) {
            rows_[slot]->hide();
        }
    }
}

} // namespace korvane
