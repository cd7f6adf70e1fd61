/*
 * Shows the shelf's files in a popover whose content is built from scratch on each setView().
 * rebuild() empties the layout, adds the header and then either the hint or a scrolling list with
 * a footer; both paths end in fitContent(), which sizes the window. Buttons act on the view
 * through view_, and hiding the popover leads to hideEvent(), which tells the owner through
 * onClosed. The view is borrowed, so the owner has to call setView() again when it replaces the
 * view.
 */
#include "Views/ShelfPopover.hpp"

#include "Platform/Platform.hpp"
#include "Views/ElidedLabel.hpp"
#include "Views/FileDragSource.hpp"
#include "Views/IconLabel.hpp"
#include "Views/LiteralText.hpp"
#include "Views/MonospacedDigits.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/Settings/SettingsControls.hpp"
#include "Views/SymbolGlyph.hpp"
#include "Views/TextStyleFont.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {
namespace {

// The popover's margins and spacing, and the spacing of its list.
constexpr int padding = 12;
constexpr int spacing = 8;
constexpr int listSpacing = 2;
constexpr int rowPadding = 2;
constexpr int minimumGap = 6;
// The row's icon buttons: a 16-pixel symbol on a square that fits the row's 20-pixel icon.
constexpr int buttonSide = 22;
constexpr int buttonSymbolSide = 16;

// Pixel sizes keep the popover's text in proportion to its pixel-sized icons, whatever point size
// the base font has.
QFont sized(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

ShelfPopover::ShelfPopover(X11Connection* x, QWidget* parent)
    : TransientPopover(x, parent), layout_(new QVBoxLayout(this)) {
    setFrameShape(QFrame::StyledPanel);
    // With the width fixed, fitContent() only has to find the height.
    setFixedWidth(static_cast<int>(ShelfWidgetView::popoverWidth));
    layout_->setContentsMargins(padding, padding, padding, padding);
    layout_->setSpacing(spacing);
    setWindowTitle(QString::fromUtf8(ShelfWidgetView::popoverTitle));
}

// A null view leaves the popover empty: rebuild() removes the old content and returns.
void ShelfPopover::setView(ShelfWidgetView* view) {
    view_ = view;
    rebuild();
}

void ShelfPopover::hideEvent(QHideEvent* event) {
    TransientPopover::hideEvent(event);
    // The callback is optional, and an empty std::function would throw when called.
    if (onClosed) {
        onClosed();
    }
}

void ShelfPopover::rebuild() {
    // takeAt() gives up ownership of the layout item, and deleting the item does not delete its
    // widget, so the two are disposed of separately. The widget is hidden at once because it stays
    // a child of the popover until the event loop deletes it and would show among the new content.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Later: the rebuild may come from one of its own buttons.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (view_ == nullptr) {
        return;
    }
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QString::fromUtf8(ShelfWidgetView::popoverTitle), header);
    title->setFont(sized(font(), 13, QFont::DemiBold));
    auto* count = new QLabel(QString::fromStdString(view_->popoverCountText()), header);
    count->setFont(monospacedDigits(sized(font(), 11)));
    setSecondaryStyle(*count);
    headerRow->addWidget(title);
    headerRow->addStretch();
    headerRow->addWidget(count);
    layout_->addWidget(header);

    if (!view_->popoverListsFiles()) {
        auto* hint = new QLabel(QString::fromUtf8(ShelfWidgetView::popoverHint), this);
        hint->setFont(sized(font(), 11));
        setSecondaryStyle(*hint);
        hint->setWordWrap(true);
        layout_->addWidget(hint);
        fitContent();
        return;
    }
    // Has no parent until setWidget() below gives it to the scroll area, which then owns it.
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(listSpacing);
    for (const DockItem& child : view_->files()) {
        rows->addWidget(fileRow(child));
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the viewport's width, so with the horizontal bar off a long name has to be
    // shortened to fit.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->setMaximumHeight(static_cast<int>(ShelfWidgetView::popoverListMaxHeight));
    // A scroll area can shrink far below its content, so the minimum keeps a short list in full
    // view. Under a cap of 240, a list 90 high gets 90 and one 400 high gets 240 and scrolls. This
    // reads maximumHeight(), so the cap is set first.
    scroll->setMinimumHeight(std::min(list->sizeHint().height(), scroll->maximumHeight()));
    layout_->addWidget(scroll);

    layout_->addWidget(settings::divider(QFrame::HLine));

    auto* footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    auto* clear = new QPushButton(literalText(ShelfWidgetView::clearAllTitle), footer);
    connect(clear, &QPushButton::clicked, this, [this] {
        view_->clearAll();
        // Hiding runs hideEvent() and with it onClosed, so the owner needs no separate notice of
        // this close.
        hide();
    });
    footerRow->addStretch();
    footerRow->addWidget(clear);
    layout_->addWidget(footer);
    fitContent();
}

void ShelfPopover::fitContent() {
    // Shown now rather than on the next turn of the loop, so the size below counts them.
    for (int i = 0; i < layout_->count(); ++i) {
        if (QWidget* widget = layout_->itemAt(i)->widget()) {
            widget->show();
        }
    }
    // Recomputes the layout at once, so the size is not taken from the content before.
    layout_->activate();
    // The wrapped hint's height depends on the width, which heightForWidth() accounts for. It
    // returns -1 when nothing in the layout depends on the width, and then the size hint decides.
    resize(width(), heightForWidth(width()) > 0 ? heightForWidth(width()) : sizeHint().height());
}

QWidget* ShelfPopover::fileRow(const DockItem& child) {
    auto* row = new QWidget;
    // The icon and the name drag the file out; the buttons keep their clicks.
    new FileDragSource(*row, [file = child.fileURL()](QPoint) { return file; });
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, rowPadding, 0, rowPadding);
    line->setSpacing(spacing);
    const QString label = QString::fromStdString(child.label());
    auto* icon = new IconLabel(ShelfWidgetView::fileRowIcon(child), row);
    icon->setToolTip(label);
    auto* name = new ElidedLabel(label, Qt::ElideMiddle, row);
    name->setFont(sized(font(), 12));
    line->addWidget(icon);
    // The name takes the spare width, which pushes the buttons to the row's end.
    line->addWidget(name, 1);
    line->addSpacing(minimumGap);
    for (const auto& button : ShelfWidgetView::fileActions) {
        auto* tool = new QToolButton(row);
        tool->setAutoRaise(true);
        tool->setFixedSize(buttonSide, buttonSide);
        tool->setIconSize({buttonSymbolSide, buttonSymbolSide});
        tool->setToolTip(QString::fromUtf8(button.tooltip));
        // The buttons show only a symbol, so assistive tools need the name spelled out.
        tool->setAccessibleName(QString::fromUtf8(button.tooltip));
        setFollowingSymbolIcon(*tool, button.symbol, buttonTextColor);
        // The action and the item are captured by value, as the references they come from need not
        // last until the click. view_ is read at the click, so the action goes to the view set
        // last.
        connect(tool, &QToolButton::clicked, this,
                [this, action = button.action, child] { view_->perform(action, child); });
        line->addWidget(tool);
    }
    return row;
}

} // namespace korvane
