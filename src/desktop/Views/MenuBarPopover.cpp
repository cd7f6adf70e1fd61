#include "Views/MenuBarPopover.hpp"

#include "Views/ElidedLabel.hpp"
#include "Views/FreshBody.hpp"
#include "Views/LiteralText.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/Settings/SettingsControls.hpp"
#include "Views/SymbolGlyph.hpp"
#include "Views/SymbolLabel.hpp"
#include "Views/TextStyleFont.hpp"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace korvane {
namespace {

QLabel* styledLabel(const QString& text, TextStyle style) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(*label, style);
    return label;
}

QLabel* caption(const char* text) {
    QLabel* label = styledLabel(QString::fromUtf8(text), MenuBarView::captionStyle);
    setSecondaryStyle(*label);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

// A divider with its padding above and below.
QWidget* divider() {
    auto* padded = new QWidget;
    auto* column = new QVBoxLayout(padded);
    const int padding = static_cast<int>(MenuBarView::dividerPadding);
    column->setContentsMargins(0, padding, 0, padding);
    QFrame* line = settings::divider(QFrame::HLine);
    line->setObjectName(QStringLiteral("MenuBarDivider"));
    column->addWidget(line);
    return padded;
}

// A section's column: its caption, rows and buttons a little apart.
QVBoxLayout* section() {
    auto* column = new QVBoxLayout;
    column->setSpacing(static_cast<int>(MenuBarView::sectionSpacing));
    return column;
}

// Rows of a list that may be longer than the popover: each keeps its height, and the list
// scrolls within the room the popover's fixed parts leave it. Rows go into the returned column.
QVBoxLayout* scrollingRows(QVBoxLayout* column, QScrollArea*& scroll) {
    scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("MenuBarRows"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As tall as its rows while they fit; it gives way, not the fixed parts, when they don't.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = section();
    rows->setContentsMargins(0, 0, 0, 0);
    list->setLayout(rows);
    scroll->setWidget(list);
    column->addWidget(scroll);
    return rows;
}

// Makes the list as tall as its rows, or shorter when the popover has less room, yet always
// tall enough for the first row; an empty list takes no room.
void fitRows(QScrollArea* scroll) {
    QLayout* rows = scroll->widget()->layout();
    QLayoutItem* first = rows->itemAt(0);
    scroll->setMinimumHeight(first != nullptr ? first->sizeHint().height() : 0);
    scroll->setMaximumHeight(rows->sizeHint().height());
}

// A symbol as tall as a line of the row's text, at the row's leading edge.
SymbolLabel* rowSymbol(std::string_view symbol, const QFont& font) {
    const double side = QFontMetricsF(font).height();
    auto* label = new SymbolLabel(symbol, side);
    label->setFixedWidth(static_cast<int>(MenuBarView::rowSymbolWidth));
    return label;
}

// A name that the row cuts with an ellipsis where it has no room for all of it.
ElidedLabel* elidedName(const std::string& text) {
    auto* name = new ElidedLabel(QString::fromStdString(text), Qt::ElideRight);
    setTextStyle(*name, MenuBarView::rowStyle);
    return name;
}

// Command and `key` on the platform's keyboard, where Control stands for Command.
QKeySequence commandShortcut(char key) {
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(QChar(key).toUpper().unicode())));
}

QPushButton* rowButton(const std::string& symbol, const QString& title) {
    auto* button = new QPushButton(literalText(title));
    setTextStyle(*button, MenuBarView::rowStyle);
    setFollowingSymbolIcon(*button, symbol, buttonTextColor);
    button->setFlat(true);
    setFollowingStyleSheet(*button, QStringLiteral("text-align: left; padding: 4px 8px;"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A preset's button: its symbol and name at the leading edge, and at the trailing edge the check
// of the active preset or the preset's hot key.
QPushButton* presetButton(const MenuBarView::PresetRow& row) {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("MenuBarPresetRow"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(QString::fromStdString(row.name));
    const QFont font = textStyleFont(MenuBarView::rowStyle, QApplication::font(button));
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(8, 4, 8, 4);
    line->addWidget(rowSymbol(row.icon, font));
    line->addWidget(elidedName(row.name), 1);
    using Mark = MenuBarView::PresetRow::Mark;
    if (row.mark == Mark::checkmark) {
        auto* check = new SymbolLabel(MenuBarView::activePresetSymbol, QFontMetricsF(font).height());
        setFollowingTextColor(*check, accentColor);
        line->addWidget(check);
    } else if (row.mark == Mark::hotkey) {
        QLabel* hotkey = styledLabel(QString::fromStdString(row.hotkeyText), MenuBarView::hotkeyStyle);
        setSecondaryStyle(*hotkey);
        line->addWidget(hotkey);
    }
    // Clicks anywhere on the row reach the button.
    for (QWidget* part : button->findChildren<QWidget*>()) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return button;
}

} // namespace

MenuBarPopover::MenuBarPopover(std::shared_ptr<MenuBarView> view, X11Connection* x)
    : TransientPopover(x), view_(std::move(view)), content_(new QVBoxLayout(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MenuBarPopover"));
    setAutoFillBackground(true);
    const int padding = static_cast<int>(MenuBarView::padding);
    content_->setContentsMargins(padding, padding, padding, padding);
    content_->setSpacing(0);
    // The popover's size is fixed; its content sits at the top.
    setFixedSize(static_cast<int>(MenuBarView::width), static_cast<int>(MenuBarView::popoverHeight));
    view_->onChange([this] { rebuild(); });
    rebuild();
}

void MenuBarPopover::rebuild() {
    QVBoxLayout* body = freshBody(content_, body_);

    // The rows' parts stand the desktop's usual spacing apart (the column itself has none).
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    body->addLayout(header(spacing));
    body->addWidget(divider());
    body->addLayout(docksSection(spacing));
    if (view_->showsPresetsSection()) {
        body->addWidget(divider());
        body->addLayout(presetsSection());
    }
    body->addWidget(divider());
    body->addLayout(footerSection());
    body->addStretch(1);
    // Children added to a shown window appear only on a later turn; this page must be drawable now.
    body_->show();
}

QHBoxLayout* MenuBarPopover::header(int spacing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 6, 4, 6);
    row->setSpacing(spacing);
    QLabel* brand = styledLabel(QString::fromUtf8(MenuBarView::brandName), MenuBarView::brandStyle);
    const double symbolSide = QFontMetricsF(brand->font()).height();
    auto* symbol = new SymbolLabel(MenuBarView::headerSymbol, symbolSide);
    symbol->setFixedSize(static_cast<int>(std::ceil(symbolSide)), static_cast<int>(std::ceil(symbolSide)));
    setFollowingTextColor(*symbol, accentColor);
    row->addWidget(symbol);
    row->addWidget(brand);
    row->addStretch(1);
    return row;
}

QVBoxLayout* MenuBarPopover::docksSection(int spacing) {
    QVBoxLayout* docks = section();
    docks->addWidget(caption(MenuBarView::docksCaption));
    QScrollArea* dockList = nullptr;
    QVBoxLayout* dockRows = scrollingRows(docks, dockList);
    for (const auto& row : view_->dockRows()) {
        dockRows->addLayout(dockRow(row, spacing));
    }
    fitRows(dockList);
    auto* newDock = rowButton(MenuBarView::newDockSymbol, QString::fromUtf8(MenuBarView::newDockTitle));
    connect(newDock, &QPushButton::clicked, this, [this] { view_->newDock(); });
    docks->addWidget(newDock);
    return docks;
}

QVBoxLayout* MenuBarPopover::presetsSection() {
    QVBoxLayout* presets = section();
    presets->addWidget(caption(MenuBarView::presetsCaption));
    QScrollArea* presetList = nullptr;
    QVBoxLayout* presetRows = scrollingRows(presets, presetList);
    for (const auto& row : view_->presetRows()) {
        QPushButton* button = presetButton(row);
        connect(button, &QPushButton::clicked, this, [this, id = row.id] { view_->activatePreset(id); });
        presetRows->addWidget(button);
    }
    fitRows(presetList);
    return presets;
}

QVBoxLayout* MenuBarPopover::footerSection() {
    QVBoxLayout* footer = section();
    auto* settings = rowButton(MenuBarView::settingsSymbol, QString::fromUtf8(MenuBarView::settingsTitle));
    settings->setShortcut(commandShortcut(MenuBarView::settingsShortcutKey));
    connect(settings, &QPushButton::clicked, this, [this] { view_->openSettings(); });
    footer->addWidget(settings);
    auto* quit = rowButton(MenuBarView::quitSymbol, QString::fromUtf8(MenuBarView::quitTitle));
    quit->setShortcut(commandShortcut(MenuBarView::quitShortcutKey));
    connect(quit, &QPushButton::clicked, this, [this] { view_->quit(); });
    footer->addWidget(quit);
    return footer;
}

QHBoxLayout* MenuBarPopover::dockRow(const MenuBarDockRow& row, int spacing) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(8, 4, 8, 4);
    line->setSpacing(spacing);
    // A long name leaves the remove button its room.
    ElidedLabel* name = elidedName(row.name());
    SymbolLabel* orientation = rowSymbol(row.orientationSymbol(), name->font());
    setSecondaryStyle(*orientation);
    line->addWidget(orientation);
    line->addWidget(name, 1);
    auto* remove = new QPushButton;
    remove->setObjectName(QStringLiteral("MenuBarRemoveDock"));
    setFollowingSymbolIcon(*remove, MenuBarView::removeDockSymbol, [](const QPalette& palette) {
        QColor color = secondaryLabelColor(palette);
        color.setAlphaF(color.alphaF() * static_cast<float>(MenuBarView::removeDockOpacity));
        return color;
    });
    remove->setFlat(true);
    remove->setAccessibleName(QStringLiteral("Remove ") + QString::fromStdString(row.name()));
    setFollowingStyleSheet(*remove, QStringLiteral("padding: 0 4px;"));
    connect(remove, &QPushButton::clicked, this, [row] { row.remove(); });
    line->addWidget(remove);
    return line;
}

void MenuBarPopover::changeEvent(QEvent* event) {
    TransientPopover::changeEvent(event);
    // A click in another window takes the focus from the popover, which then closes. Only once it
    // has had the focus in this showing: a change from its last one may be read after it shows again.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            activated_ = true;
        } else if (std::exchange(activated_, false)) {
            close();
        }
    }
}

void MenuBarPopover::showEvent(QShowEvent* event) {
    TransientPopover::showEvent(event);
    activated_ = isActiveWindow();
}

void MenuBarPopover::showAnchored(const std::optional<QRect>& anchor) {
    const QPoint reference = anchor ? anchor->center() : QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(reference);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(reference, size());
    QPoint topLeft(reference.x() - width() / 2, 0);
    const QRect target = anchor.value_or(QRect(reference, QSize(1, 1)));
    // Below an item in the upper half of the screen, above one in the lower half.
    topLeft.setY(reference.y() < area.center().y() ? target.bottom() + 4 : target.top() - height() - 4);
    topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width())));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    popUp(topLeft);
}

} // namespace korvane
