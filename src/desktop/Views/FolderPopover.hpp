#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Scheduler.hpp"
#include "Views/FolderPopoverView.hpp"
#include "Views/TransientPopover.hpp"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;

namespace korvane {

// The children of a stack for the popover's grid. Each child's icon is resolved on a later turn
// of the loop once the grid first asks for it (a row that comes into sight), so a stack of
// thousands opens at once, and made at the device pixels of the screen `shownIn` is on; a dragged
// child carries its file as a "text/uri-list".
class FolderChildrenModel final : public QAbstractListModel {
public:
    FolderChildrenModel(Scheduler& loop, const QWidget& shownIn, QObject* parent);

    void setCells(std::vector<FolderCell> cells);
    const std::vector<FolderCell>& cells() const { return cells_; }
    // Resolves every icon again (symbols are drawn in the palette's colours), each old one shown
    // until its new one comes.
    void refreshIcons();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    void resolveIcon(int row) const;
    // Icons have arrived or changed: those that were still being read are resolved again.
    void iconsChanged();

    Scheduler& loop_;
    const QWidget& shownIn_;
    std::vector<FolderCell> cells_;
    int iconSide_ = 0;
    // The device pixel ratio the icons were made for: on a screen of another, they are made again.
    mutable double iconRatio_ = 1;
    // The cells' icons as drawn at the icon side and the ratio, by child id.
    mutable QHash<QString, QPixmap> pixmaps_;
    mutable QSet<QString> pending_;
    // Icons still being read when resolved: asked again once icons have arrived.
    mutable QSet<QString> waiting_;
    // Bumped with every new list, so a resolution for an old list does nothing.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
    Cancellable iconChanges_;
};

// Draws a stack's FolderPopoverView as a popover beside the stack's row: the name field (Return
// renames), the count, the grid of children or the hint, and the ring while files are dragged
// over it. Clicks, the context menu, drags out and drops go to the view.
class FolderPopover final : public TransientPopover {
public:
    FolderPopover(Scheduler& loop, X11Connection* x, QWidget* parent = nullptr);

    // The stack as now stored; while shown, the name being typed and the drop highlight stay.
    void setView(FolderPopoverView view);
    const FolderPopoverView* view() const { return view_ ? &*view_ : nullptr; }
    // Called when the popover closes, by a click elsewhere, Escape, or because its stack or its
    // dock has gone.
    std::function<void()> onClosed;

    QLineEdit* nameField() const { return name_; }
    QListView* grid() const { return grid_; }
    FolderChildrenModel* model() const { return model_; }

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void sync();
    void showMenu(const QPoint& at);
    void setDropTargeted(bool targeted);

    Scheduler& loop_;
    std::optional<FolderPopoverView> view_;
    QLineEdit* name_;
    QLabel* count_;
    QLabel* empty_;
    QListView* grid_;
    FolderChildrenModel* model_;
};

} // namespace korvane
