#include "Views/Settings/DockItemRowWidget.hpp"

#include "Platform/SymbolName.hpp"
#include "Views/IconPixmap.hpp"
#include "Views/LiteralText.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/Settings/DockContentsCard.hpp"
#include "Views/Settings/SettingsControls.hpp"
#include "Views/TextStyleFont.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {
namespace {

using settings::text;

// The height a label asks for one line of text: what its text layout rounds to, which may be a
// pixel more than the font's own height.
int lineHeight(const QLabel& label) {
    return label.fontMetrics()
        .boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), 0, QStringLiteral("Xg"))
        .height();
}

} // namespace

DockItemRowWidget::DockItemRowWidget(std::function<DockItemEditorRow(const DockItem&)> rowFor,
                                     QWidget* parent)
    : QWidget(parent), rowFor_(std::move(rowFor)) {
    setObjectName(QStringLiteral("DockItemRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    icon_ = new QLabel;
    icon_->setObjectName(QStringLiteral("DockItemIcon"));
    icon_->setFixedSize(iconSize, iconSize);
    row->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    label_ = settings::plainLabel({});
    texts->addWidget(label_);
    kind_ = settings::secondaryLabel({}, TextStyle::caption2);
    texts->addWidget(kind_);
    row->addLayout(texts);
    row->addStretch(1);
    replace_ = new QPushButton(literalText(DockContentsCard::iconButtonTitle));
    replace_->setFlat(true);
    replace_->setToolTip(text(DockContentsCard::iconButtonTooltip));
    // Hidden on other rows, it keeps its place, so every row lays out alike.
    QSizePolicy policy = replace_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    replace_->setSizePolicy(policy);
    connect(replace_, &QPushButton::clicked, this, [this] {
        // A copy: the chooser runs its own loop, in which the row may be handed another item.
        if (const std::optional<DockItemEditorRow> row = row_) {
            row->replaceIcon();
        }
    });
    row->addWidget(replace_);
    remove_ = new QToolButton;
    remove_->setObjectName(QStringLiteral("DockItemRemove"));
    setFollowingSymbolIcon(*remove_, namedSymbol("minus.circle.fill"), buttonTextColor);
    remove_->setAutoRaise(true);
    remove_->setToolTip(text(DockContentsCard::removeTooltip));
    remove_->setAccessibleName(text(DockContentsCard::removeTooltip));
    connect(remove_, &QToolButton::clicked, this, [this] {
        // A copy: removing hands the row another item.
        if (row_) {
            const auto remove = row_->onRemove;
            remove();
        }
    });
    row->addWidget(remove_);
}

QSize DockItemRowWidget::sizeHint() const {
    const int texts = lineHeight(*label_) + 1 + lineHeight(*kind_);
    const int height =
        std::max({iconSize, texts, replace_->sizeHint().height(), remove_->sizeHint().height()});
    return {QWidget::sizeHint().width(), height};
}

void DockItemRowWidget::showItem(const DockItem& item, int iconsRevision) {
    if (row_ && row_->item == item && iconsRevision_ == iconsRevision) {
        return;
    }
    row_.emplace(rowFor_(item));
    // At the device pixels of the screen the row is on: scaled to points, the icon would be scaled
    // again on a screen of two pixels a point and blur.
    icon_->setPixmap(iconPixmap(item.resolvedIcon(), iconSize, icon_->devicePixelRatioF()));
    label_->setText(QString::fromStdString(item.label()));
    kind_->setText(QString::fromStdString(row_->itemKindLabel()));
    replace_->setVisible(row_->showsIconButton());
    iconsRevision_ = iconsRevision;
}

} // namespace korvane
