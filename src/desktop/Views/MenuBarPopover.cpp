#include "Views/MenuBarPopover.hpp"

#include "Views/FreshBody.hpp"
#include "Views/LiteralText.hpp"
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
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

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
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("MenuBarDivider"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    column->addWidget(line);
    return padded;
}

// A section's column: its caption, rows and buttons a little apart.
QVBoxLayout* section() {
    auto* column = new QVBoxLayout;
    column->setSpacing(static_cast<int>(MenuBarView::sectionSpacing));
    return column;
}

// A symbol as tall as a line of the row's text, at the row's leading edge.
SymbolLabel* rowSymbol(std::string_view symbol, const QFont& font) {
    const double side = QFontMetricsF(font).height();
    auto* label = new SymbolLabel(symbol, side);
    label->setFixedWidth(static_cast<int>(MenuBarView::rowSymbolWidth));
    return label;
}

QPushButton* rowButton(const std::string& symbol, const QString& title) {
    auto* button = new QPushButton(literalText(title));
    setTextStyle(*button, MenuBarView::rowStyle);
    button->setIcon(symbolIcon(symbol, button->palette().color(QPalette::ButtonText)));
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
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
    QLabel* name = styledLabel(QString::fromStdString(row.name), MenuBarView::rowStyle);
    line->addWidget(name);
    line->addStretch(1);
    using Mark = MenuBarView::PresetRow::Mark;
    if (row.mark == Mark::checkmark) {
        auto* check = new SymbolLabel(MenuBarView::activePresetSymbol, QFontMetricsF(font).height());
        check->setColor(accentColor(button->palette()));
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

MenuBarPopover::MenuBarPopover(std::shared_ptr<MenuBarView> view)
    : view_(std::move(view)), content_(new QVBoxLayout(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MenuBarPopover"));
    setAutoFillBackground(true);
    const int padding = static_cast<int>(MenuBarView::padding);
    content_->setContentsMargins(padding, padding, padding, padding);
    content_->setSpacing(0);
    // The popover's size is fixed; its content sits at the top.
    setFixedSize(static_cast<int>(MenuBarView::width), static_cast<int>(MenuBarView::popoverHeight));
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this, [this] { view_->openSettings(); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this, [this] { view_->quit(); });
    view_->onChange([this] { rebuild(); });
    rebuild();
}

void MenuBarPopover::rebuild() {
    QVBoxLayout* body = freshBody(content_, body_);

    // The rows' parts stand the desktop's usual spacing apart (the column itself has none).
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 6, 4, 6);
    header->setSpacing(spacing);
    QLabel* brand = styledLabel(QString::fromUtf8(MenuBarView::brandName), MenuBarView::brandStyle);
    const double symbolSide = QFontMetricsF(brand->font()).height();
    auto* symbol = new SymbolLabel(MenuBarView::headerSymbol, symbolSide);
    symbol->setFixedSize(static_cast<int>(std::ceil(symbolSide)), static_cast<int>(std::ceil(symbolSide)));
    symbol->setColor(accentColor(palette()));
    header->addWidget(symbol);
    header->addWidget(brand);
    header->addStretch(1);
    body->addLayout(header);
    body->addWidget(divider());

    QVBoxLayout* docks = section();
    body->addLayout(docks);
    docks->addWidget(caption(MenuBarView::docksCaption));
    for (const auto& row : view_->dockRows()) {
        docks->addLayout(dockRow(row, spacing));
    }
    auto* newDock = rowButton(MenuBarView::newDockSymbol, QString::fromUtf8(MenuBarView::newDockTitle));
    connect(newDock, &QPushButton::clicked, this, [this] { view_->newDock(); });
    docks->addWidget(newDock);

    if (view_->showsPresetsSection()) {
        body->addWidget(divider());
        QVBoxLayout* presets = section();
        body->addLayout(presets);
        presets->addWidget(caption(MenuBarView::presetsCaption));
        for (const auto& row : view_->presetRows()) {
            QPushButton* button = presetButton(row);
            connect(button, &QPushButton::clicked, this, [this, id = row.id] { view_->activatePreset(id); });
            presets->addWidget(button);
        }
    }

    body->addWidget(divider());
    QVBoxLayout* footer = section();
    body->addLayout(footer);
    auto* settings = rowButton(MenuBarView::settingsSymbol, QString::fromUtf8(MenuBarView::settingsTitle));
    connect(settings, &QPushButton::clicked, this, [this] { view_->openSettings(); });
    footer->addWidget(settings);
    auto* quit = rowButton(MenuBarView::quitSymbol, QString::fromUtf8(MenuBarView::quitTitle));
    connect(quit, &QPushButton::clicked, this, [this] { view_->quit(); });
    footer->addWidget(quit);
    body->addStretch(1);
    // Children added to a shown window appear only on a later turn; this page must be drawable now.
    body_->show();
}

QHBoxLayout* MenuBarPopover::dockRow(const MenuBarView::DockRow& row, int spacing) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(8, 4, 8, 4);
    line->setSpacing(spacing);
    // A long name wraps onto more lines, as any text of the row would, and leaves the remove
    // button its room.
    QLabel* name = styledLabel(QString::fromStdString(row.name), MenuBarView::rowStyle);
    name->setWordWrap(true);
    QSizePolicy takesWhatIsLeft = name->sizePolicy(); // keeps the wrapped text's height for width
    takesWhatIsLeft.setHorizontalPolicy(QSizePolicy::Ignored);
    name->setSizePolicy(takesWhatIsLeft);
    SymbolLabel* orientation = rowSymbol(row.orientationSymbol, name->font());
    setSecondaryStyle(*orientation);
    line->addWidget(orientation);
    line->addWidget(name, 1);
    auto* remove = new QPushButton;
    remove->setObjectName(QStringLiteral("MenuBarRemoveDock"));
    QColor removeColor = secondaryLabelColor(remove->palette());
    removeColor.setAlphaF(removeColor.alphaF() * static_cast<float>(MenuBarView::removeDockOpacity));
    remove->setIcon(symbolIcon(MenuBarView::removeDockSymbol, removeColor));
    remove->setFlat(true);
    remove->setAccessibleName(QStringLiteral("Remove ") + QString::fromStdString(row.name));
    remove->setStyleSheet(QStringLiteral("padding: 0 4px;"));
    connect(remove, &QPushButton::clicked, this, [this, id = row.id] { view_->removeDock(id); });
    line->addWidget(remove);
    return line;
}

void MenuBarPopover::changeEvent(QEvent* event) {
    TransientPopover::changeEvent(event);
    // A click in another window takes the focus from the popover, which then closes.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        close();
    }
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
