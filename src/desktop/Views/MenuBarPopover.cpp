#include "Views/MenuBarPopover.hpp"

#include "Views/FreshBody.hpp"
#include "Views/SymbolGlyph.hpp"
#include "Views/SymbolLabel.hpp"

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
#include <QVBoxLayout>

namespace korvane {
namespace {

QLabel* caption(const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.8);
    label->setFont(font);
    label->setContentsMargins(4, 0, 4, 0);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QPushButton* rowButton(const std::string& symbol, const QString& title) {
    auto* button = new QPushButton(title);
    button->setIcon(symbolIcon(symbol, button->palette().color(QPalette::ButtonText)));
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

MenuBarPopover::MenuBarPopover(std::shared_ptr<MenuBarView> view)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , view_(std::move(view))
    , content_(new QVBoxLayout(this)) {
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

    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 6, 4, 6);
    auto* symbol = new SymbolLabel(MenuBarView::headerSymbol, QFontMetricsF(font()).height());
    symbol->setForegroundRole(QPalette::Highlight);
    auto* brand = new QLabel(QString::fromUtf8(MenuBarView::brandName));
    QFont headline = brand->font();
    headline.setBold(true);
    brand->setFont(headline);
    header->addWidget(symbol);
    header->addWidget(brand);
    header->addStretch();
    body->addLayout(header);
    body->addWidget(divider());

    body->addWidget(caption(MenuBarView::docksCaption));
    for (const auto& row : view_->dockRows()) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(8, 4, 8, 4);
        auto* orientation = new SymbolLabel(row.orientationSymbol, QFontMetricsF(font()).height());
        orientation->setFixedWidth(18);
        orientation->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(orientation);
        auto* name = new QLabel(QString::fromStdString(row.name));
        name->setTextFormat(Qt::PlainText);
        line->addWidget(name);
        line->addStretch();
        auto* remove = new QPushButton;
        QColor removeColor = remove->palette().color(QPalette::ButtonText);
        removeColor.setAlphaF(static_cast<float>(MenuBarView::removeDockOpacity));
        remove->setIcon(symbolIcon(MenuBarView::removeDockSymbol, removeColor));
        remove->setFlat(true);
        remove->setAccessibleName(QStringLiteral("Remove ") + QString::fromStdString(row.name));
        remove->setStyleSheet(QStringLiteral("padding: 0 4px;"));
        connect(remove, &QPushButton::clicked, this, [this, id = row.id] { view_->removeDock(id); });
        line->addWidget(remove);
        body->addLayout(line);
    }
    auto* newDock = rowButton(MenuBarView::newDockSymbol, QString::fromUtf8(MenuBarView::newDockTitle));
    connect(newDock, &QPushButton::clicked, this, [this] { view_->newDock(); });
    body->addWidget(newDock);

    if (view_->showsPresetsSection()) {
        body->addWidget(divider());
        body->addWidget(caption(MenuBarView::presetsCaption));
        for (const auto& row : view_->presetRows()) {
            QString mark;
            if (row.mark == MenuBarView::PresetRow::Mark::hotkey) {
                mark = QStringLiteral("    ") + QString::fromStdString(row.hotkeyText);
            }
            auto* button = rowButton(row.icon, QString::fromStdString(row.name) + mark);
            if (row.mark == MenuBarView::PresetRow::Mark::checkmark) {
                // The check at the row's trailing end, over the button so clicks still reach it.
                auto* trailing = new QHBoxLayout(button);
                trailing->setContentsMargins(0, 0, 8, 0);
                trailing->addStretch();
                auto* check =
                    new SymbolLabel(MenuBarView::activePresetSymbol, QFontMetricsF(font()).height());
                check->setAttribute(Qt::WA_TransparentForMouseEvents);
                trailing->addWidget(check);
            }
            connect(button, &QPushButton::clicked, this, [this, id = row.id] { view_->activatePreset(id); });
            body->addWidget(button);
        }
    }

    body->addWidget(divider());
    auto* settings = rowButton(MenuBarView::settingsSymbol, QString::fromUtf8(MenuBarView::settingsTitle));
    connect(settings, &QPushButton::clicked, this, [this] { view_->openSettings(); });
    body->addWidget(settings);
    auto* quit = rowButton(MenuBarView::quitSymbol, QString::fromUtf8(MenuBarView::quitTitle));
    connect(quit, &QPushButton::clicked, this, [this] { view_->quit(); });
    body->addWidget(quit);
    body->addStretch(1);
    // Children added to a shown window appear only on a later turn; this page must be drawable now.
    body_->show();
}

void MenuBarPopover::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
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
    move(topLeft);
    show();
    activateWindow();
}

} // namespace korvane
