/*
 * Shows a stack's children in a popover grid and passes what the user does to the
 * FolderPopoverView it holds. setView stores a view, gives its cells to the model when the
 * children differ, and has sync size the widgets to match. The model answers a request for an icon
 * with a cached pixmap, a newly drawn one or a blank; for a blank, it posts a task whose
 * dataChanged later makes the grid ask again. Hiding the popover drops the view, so the handlers
 * that use view_ test it first.
 */
#include "Views/FolderPopover.hpp"

#include "Platform/DesktopItemProvider.hpp"
#include "Platform/DropMimeData.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Views/DockBackgroundPainter.hpp"
#include "Views/IconPixmap.hpp"
#include "Views/LiteralText.hpp"
#include "Views/MonospacedDigits.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/TextStyleFont.hpp"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>

namespace korvane {
namespace {

// The grid shows at most this share of the screen's height and scrolls beyond it.
constexpr double maximumGridShare = 0.6;

// Rounds because QFont takes pixel sizes as whole numbers: 12.6 becomes 13.
QFont sized(const QFont& base, double pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPixelSize(static_cast<int>(std::lround(pixels)));
    font.setWeight(weight);
    return font;
}

// Cells have no hover, pressed or selected highlight. The grid keeps Qt's selection all the same:
// dragging a cell out goes through it.
class PlainCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus |
                           QStyle::State_Sunken);
    }
};

QUrl qUrl(const Url& url) {
    return QUrl(QString::fromStdString(url.absoluteString()));
}

} // namespace

// iconChanges_ is declared last, so the members iconsChanged uses exist before the subscription
// does and are destroyed after it.
FolderChildrenModel::FolderChildrenModel(Scheduler& loop, const QWidget& shownIn, QObject* parent)
    : QAbstractListModel(parent)
    , loop_(loop)
    , shownIn_(shownIn)
    , iconChanges_(
          AppIconOverrideStore::shared().revision.sinkChanges([this](std::int64_t) { iconsChanged(); })) {}

void FolderChildrenModel::iconsChanged() {
    // An id enters waiting_ only for a row of the current list, so past this test there is at
    // least one row and index(0) is valid.
    if (waiting_.isEmpty()) {
        return;
    }
    // resolveIcon skips ids in pending_, so the waiting ones must leave it before the grid asks
    // again.
    pending_.subtract(waiting_);
    waiting_.clear();
    // The grid asks again for the rows in sight.
    emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
}

void FolderChildrenModel::setCells(std::vector<FolderCell> cells) {
    beginResetModel();
    // All pixmaps are drawn at one side, taken from the first cell. An empty list keeps the side
    // it had, and with it the cached pixmaps.
    const int iconSide = cells.empty() ? iconSide_ : static_cast<int>(std::lround(cells.front().size));
    if (iconSide != iconSide_) {
        pixmaps_.clear();
    }
    // Icons stay when the stack is stored again: a child keeps the one resolved for it.
    QHash<QString, Image> resolved;
    for (const FolderCell& cell : cells_) {
        if (!cell.icon.isEmpty()) {
            resolved.insert(QString::fromStdString(cell.item.id().uuidString()), cell.icon);
        }
    }
    for (FolderCell& cell : cells) {
        // A child that had no resolved icon in the old list gets a default Image here, replacing
        // whatever the new cell carried.
        cell.icon = resolved.value(QString::fromStdString(cell.item.id().uuidString()));
    }
    cells_ = std::move(cells);
    iconSide_ = iconSide;
    pending_.clear();
    waiting_.clear();
    // Tasks still queued hold row numbers of the old list: one for row 5 would index past the end
    // of a new list of 3. The new generation makes them return before they touch cells_, and the
    // emptied pending_ lets the same children be posted again.
    ++*generation_;
    endResetModel();
}

// Goes through every row, not only those in sight. Queued tasks are dropped by the new generation,
// while cells_ and pixmaps_ are left alone so that data still has the old icons to return.
void FolderChildrenModel::refreshIcons() {
    pending_.clear();
    waiting_.clear();
    ++*generation_;
    for (int row = 0; row < rowCount(); ++row) {
        resolveIcon(row);
    }
}

// Zero under a valid parent, because list entries have no children of their own.
int FolderChildrenModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

QVariant FolderChildrenModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const DockItem& child = cells_[static_cast<std::size_t>(index.row())].item;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(child.label());
    case Qt::DecorationRole: {
        if (const double ratio = shownIn_.devicePixelRatioF(); ratio != iconRatio_) {
            iconRatio_ = ratio;
            pixmaps_.clear();
        }
        const FolderCell& cell = cells_[static_cast<std::size_t>(index.row())];
        const QString id = QString::fromStdString(child.id().uuidString());
        if (const auto it = pixmaps_.constFind(id); it != pixmaps_.constEnd()) {
            return *it;
        }
        // An icon without a pixmap occurs after a change of side or ratio, or when a new icon has
        // just come; it is drawn here without being resolved again.
        if (!cell.icon.isEmpty()) {
            return *pixmaps_.insert(id, iconPixmap(cell.icon, iconSide_, iconRatio_));
        }
        resolveIcon(index.row());
        // Sized in device pixels: a side of 48 at a ratio of 2 makes a 96 pixel square, which the
        // ratio set next has Qt treat as 48, the room the icon will take.
        QPixmap blank(QSize(iconSide_, iconSide_) * iconRatio_);
        blank.setDevicePixelRatio(iconRatio_);
        blank.fill(Qt::transparent);
        return blank;
    }
    default:
        return {};
    }
}

void FolderChildrenModel::resolveIcon(int row) const {
    const DockItem& child = cells_[static_cast<std::size_t>(row)].item;
    const QString id = QString::fromStdString(child.id().uuidString());
    // The id stays in pending_ until its icon comes, so repeated paints of a blank cell post no
    // further tasks.
    if (pending_.contains(id)) {
        return;
    }
    pending_.insert(id);
    // data is const and calls this method, so the task needs a mutable pointer to store the icon.
    // The write happens in the task, not while the view is reading the model.
    auto* self = const_cast<FolderChildrenModel*>(this);
    loop_.post([self, row, id, child, generation = *generation_, current = std::weak_ptr<int>(generation_)] {
        // This test comes before any use of self: generation_ is owned by the model, so a failed
        // lock means that self dangles. The captured generation is a copy of the number: a task
        // posted at 3 returns if setCells has since made it 4.
        const auto live = current.lock();
        if (!live || *live != generation) {
            return; // the model has gone, or shows another list now
        }
        Image icon = child.resolvedIcon();
        if (icon.isEmpty()) {
            self->waiting_.insert(id); // on its way: its blank stays until it has come
            return;
        }
        self->cells_[static_cast<std::size_t>(row)].icon = std::move(icon);
        // The old pixmap must go before dataChanged, or data would find it in the cache and not
        // draw the new icon.
        self->pixmaps_.remove(id);
        self->pending_.remove(id);
        const QModelIndex changed = self->index(row);
        emit self->dataChanged(changed, changed, {Qt::DecorationRole});
    });
}

Qt::ItemFlags FolderChildrenModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList FolderChildrenModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* FolderChildrenModel::mimeData(const QModelIndexList& indexes) const {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.row() < rowCount()) {
            if (const auto url =
                    FolderPopoverView::dragOutURL(cells_[static_cast<std::size_t>(index.row())].item)) {
                urls.push_back(qUrl(*url));
            }
        }
    }
    // A child without a file drags out nothing.
    if (!urls.isEmpty()) {
        mime->setUrls(urls);
    }
    // The caller owns the result; Qt's item view hands it to its QDrag.
    return mime;
}

// model_ is built from *grid_, so grid_ has to stay declared before it: members are initialised in
// the order of their declaration.
FolderPopover::FolderPopover(Scheduler& loop, X11Connection* x, QWidget* parent)
    : TransientPopover(x, parent)
    , loop_(loop)
    , name_(new QLineEdit(this))
    , count_(new QLabel(this))
    , empty_(new QLabel(QString::fromUtf8(FolderPopoverView::EmptyState::text), this))
    , grid_(new QListView(this))
    , model_(new FolderChildrenModel(loop, *grid_, this)) {
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setWindowTitle(QStringLiteral("Folder"));

    auto* layout = new QVBoxLayout(this);
    const int padding = static_cast<int>(FolderPopoverView::padding);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(static_cast<int>(FolderPopoverView::sectionSpacing));
    auto* header = new QHBoxLayout;
    name_->setFrame(false);
    name_->setPlaceholderText(QString::fromUtf8(FolderPopoverView::Header::placeholder));
    name_->setFont(sized(font(), FolderPopoverView::Header::nameFontSize, QFont::DemiBold));
    count_->setFont(monospacedDigits(sized(font(), FolderPopoverView::Header::countFontSize)));
    setSecondaryStyle(*count_);
    header->addWidget(name_, 1);
    header->addWidget(count_);
    layout->addLayout(header);

    empty_->setFont(sized(font(), FolderPopoverView::EmptyState::fontSize));
    setSecondaryStyle(*empty_);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(static_cast<int>(FolderPopoverView::EmptyState::minimumHeight));
    layout->addWidget(empty_);

    grid_->setModel(model_);
    PaletteFollower::follow(*grid_, [this] { model_->refreshIcons(); });
    grid_->setItemDelegate(new PlainCellDelegate(grid_));
    grid_->setViewMode(QListView::IconMode);
    grid_->setMovement(QListView::Static);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setWrapping(true);
    grid_->setUniformItemSizes(true);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Set after setMovement, because Static turns dragging off.
    grid_->setDragDropMode(QAbstractItemView::DragOnly);
    grid_->setDragEnabled(true);
    grid_->setTextElideMode(Qt::ElideMiddle);
    grid_->setFont(sized(font(), FolderPopoverView::labelFontSize));
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->viewport()->setAutoFillBackground(false);
    layout->addWidget(grid_);

    // textEdited reports typing but not setText, so filling the field in setView does not come
    // back as an edit.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (view_) {
            view_->nameDraft = text.toStdString();
        }
    });
    connect(name_, &QLineEdit::returnPressed, this, [this] {
        if (view_) {
            view_->commitName();
        }
    });
    connect(grid_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (view_ && index.isValid()) {
            view_->perform(FolderPopoverView::CellAction::open,
                           model_->cells()[static_cast<std::size_t>(index.row())].item);
        }
    });
    connect(grid_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) { showMenu(at); });
}

void FolderPopover::setView(FolderPopoverView view) {
    // Hiding empties view_, so the same stack shown again counts as a new one and takes the branch
    // with appear().
    const bool sameStack = view_ && view_->item.id() == view.item.id();
    if (sameStack) {
        view.nameDraft = view_->nameDraft;
        view.isDropTargeted = view_->isDropTargeted;
    } else {
        // Comes before the field is filled, which shows nameDraft as appear() leaves it.
        view.appear();
        name_->setText(QString::fromStdString(view.nameDraft));
    }
    // Compared before view_ is replaced, and view_ is read only if it holds the same stack.
    // Unchanged children skip the model reset, which would clear the grid's selection.
    const bool childrenChanged = !sameStack || view_->children() != view.children();
    view_ = std::move(view);
    if (childrenChanged) {
        model_->setCells(view_->cells());
    }
    sync();
}

// Needs view_ to be set, as it is dereferenced without a test; setView, the only caller, stores it
// first.
void FolderPopover::sync() {
    const FolderPopoverView& view = *view_;
    const int cell = static_cast<int>(std::lround(view.cellSize()));
    const int line = cell + static_cast<int>(FolderPopoverView::cellSpacing) + grid_->fontMetrics().height() +
                     static_cast<int>(FolderPopoverView::rowSpacing);
    const int columns = view.columns().count;
    // Rounds up to whole rows: 9 children in 4 columns give (9 + 3) / 4 = 3, and no children give
    // 0. The column count must not be 0.
    const int rows = static_cast<int>((view.children().size() + static_cast<std::size_t>(columns) - 1) /
                                      static_cast<std::size_t>(columns));
    const QScreen* shown = screen();
    const int tallest = shown != nullptr
                            ? static_cast<int>(shown->availableGeometry().height() * maximumGridShare)
                            : line * 6;
    // With lines of 100 and a limit of 600, 5 rows ask for 502 and show whole, while 7 ask for 702
    // and are held to 600. Scrolling is decided below against rows * line, without the 2 extra
    // pixels, so the 5 rows get no scroll bar.
    const int gridHeight = std::min(rows * line + 2, tallest);
    // Four columns share the width inside the padding (less a scroll bar when the grid scrolls):
    // their nominal width with spacing is a little more than that, and the popover keeps its width.
    const int popoverWidth = static_cast<int>(std::lround(view.popoverWidth()));
    const int inner =
        popoverWidth - 2 * static_cast<int>(FolderPopoverView::padding) -
        (gridHeight < rows * line ? grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    grid_->setIconSize({cell, cell});
    // The list view starts its rows a few pixels in and wraps before a column that would reach
    // the viewport's edge.
    constexpr int listInset = 8;
    // The division drops the remainder, so a row of cells stays within the width left: an inner of
    // 276 leaves 268, or 67 for each of 4 columns.
    grid_->setGridSize({(inner - listInset) / columns, line});
    grid_->setVerticalScrollBarPolicy(gridHeight < rows * line ? Qt::ScrollBarAsNeeded
                                                               : Qt::ScrollBarAlwaysOff);
    grid_->setFixedHeight(gridHeight);
    count_->setText(QString::fromStdString(view.header().count));
    const bool empty = view.emptyState().has_value();
    empty_->setVisible(empty);
    grid_->setVisible(!empty);
    setFixedWidth(popoverWidth);
    // Activated before sizeHint is read, so that the hint takes in the visibility and heights just
    // set and the popover doesn't keep a height from its former contents.
    layout()->activate();
    resize(width(), sizeHint().height());
    update();
}

void FolderPopover::showMenu(const QPoint& at) {
    const QModelIndex index = grid_->indexAt(at);
    if (!view_ || !index.isValid()) {
        return;
    }
    // Copied, because the menu runs its own event loop, during which setCells may replace the
    // vector this cell is in.
    const FolderCell cell = model_->cells()[static_cast<std::size_t>(index.row())];
    QMenu menu(this);
    for (const auto& entry : FolderPopoverView::menu(cell.item)) {
        QAction* action = menu.addAction(literalText(entry.title));
        connect(action, &QAction::triggered, this, [this, cell, which = entry.action] {
            // Tested again here, since the popover may have been hidden while the menu was open.
            if (view_) {
                performChildItemAction(which, cell.item, [&cell](const DockItem&) { cell.onRemove(); });
            }
        });
    }
    menu.exec(grid_->viewport()->mapToGlobal(at));
}

void FolderPopover::hideEvent(QHideEvent* event) {
    TransientPopover::hideEvent(event);
    // Called while view_ is still set, so that view() gives the closing stack during the call.
    if (onClosed) {
        onClosed();
    }
    // The next showing starts fresh from the stack's name: a draft never outlives its showing.
    view_.reset();
}

void FolderPopover::paintEvent(QPaintEvent* event) {
    TransientPopover::paintEvent(event);
    const auto ring = view_ ? view_->dropRingColor() : std::nullopt;
    if (!ring) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so moving the path in by half the line's width keeps the whole
    // ring inside the widget: a line of 2 needs 1.
    const double inset = FolderPopoverView::dropRingLineWidth / 2;
    painter.setPen(QPen(DockBackgroundPainter::qColor(*ring), FolderPopoverView::dropRingLineWidth));
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                            FolderPopoverView::dropRingCornerRadius, FolderPopoverView::dropRingCornerRadius);
}

void FolderPopover::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends no drop to a widget that left the enter event unaccepted, so drags without files
    // end here.
    if (DropMimeData::carriesFiles(*event->mimeData())) {
        event->acceptProposedAction();
        setDropTargeted(true);
    }
}

void FolderPopover::dragLeaveEvent(QDragLeaveEvent*) {
    setDropTargeted(false);
}

void FolderPopover::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the ring is taken off here, before the test of
    // view_ can return.
    setDropTargeted(false);
    if (!view_) {
        return;
    }
    std::vector<std::shared_ptr<ItemProvider>> providers;
    for (const QUrl& url : DropMimeData::urls(*event->mimeData())) {
        providers.push_back(std::make_shared<DesktopItemProvider>(url, loop_));
    }
    // The view's answer alone decides whether the drop is accepted, also when the list of
    // providers is empty.
    if (view_->receive(providers, loop_)) {
        event->acceptProposedAction();
    }
}

void FolderPopover::setDropTargeted(bool targeted) {
    if (view_) {
        view_->isDropTargeted = targeted;
    }
    // Repaints with or without a view; paintEvent draws no ring when there is none.
    update();
}

} // namespace korvane
