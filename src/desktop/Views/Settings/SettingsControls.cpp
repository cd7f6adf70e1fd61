/*
 * Makes the widgets and layouts that the settings pages are put together from. Widgets handed back
 * have no parent yet; the caller gives them one by adding them to a layout or list. The list
 * helpers build on each other: listRow() makes a row, addListRow() hands it to the list, and
 * choiceList() recolours the rows through markSelectedRow() before reporting a new selection.
 * InfoTipButton keeps its open or closed state in tip_, and syncPopover() makes the popover follow
 * it.
 */
#include "Views/Settings/SettingsControls.hpp"

#include "Views/LiteralText.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/Settings/InfoTip.hpp"
#include "Views/Settings/InfoTipPopover.hpp"
#include "Views/Settings/SettingsWindow.hpp"
#include "Views/SymbolGlyph.hpp"
#include "Views/TextStyleFont.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane::settings {
namespace {

// The card's plate, outline and lengths, in points.
constexpr double cardCornerRadius = 10;
constexpr double cardOutlineWidth = 0.5;
constexpr double cardOutlineOpacity = 0.3;
constexpr int cardPadding = 16;
constexpr int cardSpacing = 12;
constexpr int rowSpacing = 8;
constexpr int rowMinimumGap = 16;
} // namespace

QFrame* divider(QFrame::Shape shape) {
    auto* line = new QFrame;
    line->setFrameShape(shape);
    // A plain frame draws its line in the foreground role, which the next line sets; a raised or
    // sunken one would use the palette's light and dark shades instead.
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QLabel* plainLabel(const QString& content) {
    auto* label = new QLabel(content);
    // By default QLabel guesses the format, so a name that happens to look like HTML would lose
    // its tags on screen.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* secondaryLabel(const QString& content, TextStyle style) {
    QLabel* label = plainLabel(content);
    setSecondaryStyle(*label);
    // Body text keeps the label's own font; other styles set theirs.
    if (style != TextStyle::body) {
        setTextStyle(*label, style);
    }
    return label;
}

QLabel* headlineLabel(const QString& content) {
    QLabel* label = plainLabel(content);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* pageTitle(std::string_view title) {
    QLabel* label = headlineLabel(text(title));
    label->setObjectName(QStringLiteral("SettingsPageTitle"));
    return label;
}

QVBoxLayout* titledEdgeToEdgePage(QWidget* page, std::string_view title) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* heading = pageTitle(title);
    // The margins the style gives a page's layout, so the title sits where it does elsewhere.
    const QStyle* style = page->style();
    // The bottom takes the spacing between stacked items, not a page margin, because the content
    // follows directly below and brings no margin of its own.
    heading->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, page),
                                style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, page),
                                style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, page),
                                style->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, page));
    column->addWidget(heading);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    // The stretch gives the content all the height the title leaves.
    column->addLayout(content, 1);
    return content;
}

SymbolLabel* symbolLabel(std::string_view symbol, int width, double scale) {
    // As tall as a line of the labels' text, times `scale`.
    auto* label = new SymbolLabel(symbol, QFontMetricsF(QApplication::font("QLabel")).height() * scale);
    label->setFixedWidth(width);
    return label;
}

QWidget* listRow(const QString& headline, const QString& caption, const std::string& symbol,
                 int symbolWidth) {
    auto* widget = new QWidget;
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(6, 4, 6, 4);
    // Without a symbol the frame is left out too, so the texts start at the row's margin and
    // symbolWidth has no effect.
    if (!symbol.empty()) {
        SymbolLabel* glyph = symbolLabel(symbol, symbolWidth);
        // Set as a palette role, not as a fixed colour, so that markSelectedRow() can store it and
        // swap it.
        glyph->setForegroundRole(QPalette::Highlight);
        row->addWidget(glyph);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(headlineLabel(headline));
    texts->addWidget(secondaryLabel(caption, TextStyle::caption));
    row->addLayout(texts, 1);
    return widget;
}

void addListRow(QListWidget* list, QWidget* row) {
    auto* item = new QListWidgetItem;
    // The item itself is empty, so its size comes from the row widget as it is now. The row must
    // be complete before this call; widgets added to it later would not enlarge the item.
    item->setSizeHint(row->sizeHint());
    list->addItem(item);
    // The item has to be in the list before it can be given a widget. From here the list owns
    // both, and clearing it deletes them.
    list->setItemWidget(item, row);
}

void markSelectedRow(QListWidget* list) {
    // The role each part of a row draws in off the selection, kept when the row is first marked.
    static constexpr const char* unselectedRole = "korvaneUnselectedRole";
    for (int i = 0; i < list->count(); ++i) {
        QWidget* row = list->itemWidget(list->item(i));
        // Items without a row widget have nothing to recolour.
        if (row == nullptr) {
            continue;
        }
        // The selection, not the current row: Ctrl+click deselects a row that stays current.
        const bool selected = list->item(i)->isSelected();
        // Texts and the symbol alike.
        for (QWidget* part : row->findChildren<QWidget*>()) {
            // Stored once only, so a later pass cannot save the selection's colour as the part's
            // own. A symbol in Highlight stores Highlight, turns to HighlightedText while
            // selected, however often it is marked, and gets Highlight back afterwards.
            if (!part->property(unselectedRole).isValid()) {
                part->setProperty(unselectedRole, static_cast<int>(part->foregroundRole()));
            }
            part->setForegroundRole(
                selected ? QPalette::HighlightedText
                         : static_cast<QPalette::ColorRole>(part->property(unselectedRole).toInt()));
        }
    }
}

QListWidget* choiceList(std::function<void(int row)> selectedRowChanged) {
    auto* list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(list, &QListWidget::itemSelectionChanged, list,
                     [list, selectedRowChanged = std::move(selectedRowChanged)] {
                         // Marking comes first because the callback may lead the page to clear and
                         // refill this very list; nothing here touches the list after the
                         // callback.
                         markSelectedRow(list);
                         const auto selected = list->selectedItems();
                         // The list allows a single selection, so the first selected item is the
                         // only one.
                         selectedRowChanged(selected.isEmpty() ? -1 : list->row(selected.front()));
                     });
    return list;
}

// `rows` is purely an output: its old value is overwritten. The layout belongs to the returned box
// and lives no longer than that.
QGroupBox* formSection(const QString& title, QVBoxLayout*& rows) {
    auto* box = new QGroupBox(literalText(title));
    rows = new QVBoxLayout(box);
    rows->setSpacing(rowSpacing);
    return box;
}

SettingsCard::SettingsCard(const QString& title) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    column->setSpacing(cardSpacing);
    column->addWidget(headlineLabel(title));
    // The rows get a layout of their own inside the column, so the title stands 12 points above
    // them while they stay 8 apart.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(rowSpacing);
    column->addLayout(rows_);
}

void SettingsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen draws half its width on either side of the path, so the plate is drawn in by half the
    // outline, or the outer half would be cut off. A 200 by 100 card gets a plate of 199.5 by
    // 99.5, starting at 0.25.
    const QRectF plate = QRectF(rect()).adjusted(cardOutlineWidth / 2, cardOutlineWidth / 2,
                                                 -cardOutlineWidth / 2, -cardOutlineWidth / 2);
    QPainterPath path;
    path.addRoundedRect(plate, cardCornerRadius, cardCornerRadius);
    // Filled before the outline is drawn; the other way round the fill would cover the outline's
    // inner half.
    painter.fillPath(path, palette().color(QPalette::Base));
    QColor outline = palette().color(QPalette::Mid);
    outline.setAlphaF(static_cast<float>(cardOutlineOpacity));
    painter.setPen(QPen(outline, cardOutlineWidth));
    painter.drawPath(path);
}

InfoTipButton::InfoTipButton(const std::string& help) : tip_{help} {
    setFollowingSymbolIcon(*this, InfoTip::symbol, secondaryLabelColor);
    setToolTip(QString::fromStdString(help));
    setAccessibleName(settings::text(InfoTip::accessibilityLabel));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] {
        // The state changes first and the popover is then made to match, so syncPopover() needs no
        // knowledge of what was clicked.
        tip_.toggle();
        syncPopover();
    });
}

InfoTipButton::~InfoTipButton() {
    if (popover_) {
        // Its closing would report to a button that is going.
        popover_->onClosed = nullptr;
    }
}

InfoTipPopover* InfoTipButton::popover() const {
    // A popover that has been closed is kept for the next opening, so its existence alone does not
    // mean that it shows.
    return popover_ && popover_->isVisible() ? popover_.get() : nullptr;
}

void InfoTipButton::syncPopover() {
    if (!tip_.isPresented) {
        if (popover_) {
            popover_->hide();
        }
        return;
    }
    // Made at the first opening rather than in the constructor, when the button is not yet inside
    // its window and window() could not find the settings window. In any other window the cast
    // gives null and the popover gets no X server connection.
    if (!popover_) {
        // The settings window knows the X server the popover's hints go to.
        const auto* settings = dynamic_cast<const SettingsWindow*>(window());
        popover_ = std::make_unique<InfoTipPopover>(QString::fromStdString(tip_.text), this,
                                                    settings != nullptr ? settings->x11() : nullptr);
        // The popover can close without a click on this button. Passing that on to tip_ keeps the
        // two in step, so the next click opens it again.
        popover_->onClosed = [this] { tip_.dismiss(); };
    }
    popover_->popUpBelowButton();
}

QHBoxLayout* labeledRow(QVBoxLayout* rows, const QString& title, std::optional<std::string_view> help) {
    auto* row = new QHBoxLayout;
    row->setSpacing(rowSpacing);
    row->addWidget(plainLabel(title));
    if (help) {
        row->addWidget(new InfoTipButton(std::string(*help)));
    }
    // The stretch pushes the controls added later to the right edge; the fixed spacing after it
    // remains when a narrow row squeezes the stretch to nothing.
    row->addStretch(1);
    row->addSpacing(rowMinimumGap);
    rows->addLayout(row);
    return row;
}

QWidget* placeholder(const EmptySelectionPlaceholder& content) {
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("EmptySelectionPlaceholder"));
    auto* column = new QVBoxLayout(widget);
    column->setSpacing(12);
    // Equal stretches here and at the end keep the group in the middle of the height.
    column->addStretch(1);
    SymbolLabel* symbol = symbolLabel(content.systemImage, 80, 3.0);
    setSecondaryStyle(*symbol);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    QLabel* title = headlineLabel(QString::fromStdString(content.title));
    QFont font = title->font();
    // Scales the headline's own size, so a 10 point font becomes 12.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    title->setFont(font);
    column->addWidget(title, 0, Qt::AlignHCenter);
    QLabel* description = secondaryLabel(QString::fromStdString(content.description));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    // A fixed width lets the label take the height its wrapped lines need.
    const int width = std::min(static_cast<int>(EmptySelectionPlaceholder::maxDescriptionWidth),
                               description->fontMetrics().horizontalAdvance(description->text()) + 2);
    // The width is that of the text plus 2, up to the maximum: a text 200 wide gets 202 and stays
    // on one line, while a longer one wraps at the maximum. The minimum height is then worked out
    // for exactly this width, so both lines must use the same value.
    description->setFixedWidth(width);
    description->setMinimumHeight(description->heightForWidth(width));
    column->addWidget(description, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return widget;
}

} // namespace korvane::settings
