/*
 * Builds a fixed-width column with a headline and one clickable row for each entry of the core
 * sidebar. The selection lives in that core object alone: a click calls its select(), and a row
 * compares its own section with the current selection while painting. The column subscribes to the
 * selection and repaints itself on a change, which repaints the rows lying on it too. Rows and
 * subscription hold references to the core sidebar, so it has to outlive them.
 */
#include "Views/Settings/SettingsSidebarWidget.hpp"

#include "Views/Settings/SettingsControls.hpp"
#include "Views/SymbolGlyph.hpp"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {
namespace {

// A row's lengths, in points.
constexpr int rowInset = 8;
constexpr int rowPaddingX = 10;
constexpr int rowPaddingY = 6;
constexpr int iconWidth = 18;
constexpr int iconGap = 8;
constexpr double highlightRadius = 6;

class SidebarRow : public QAbstractButton {
public:
    SidebarRow(SettingsSidebar& sidebar, const SettingsSidebar::Row& row)
        : sidebar_(sidebar), section_(row.section), icon_(row.icon) {
        setObjectName(QStringLiteral("SettingsSidebarRow"));
        setText(settings::text(row.title));
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] { sidebar_.select(section_); });
    }

    QSize sizeHint() const override {
        // Both insets come off the sidebar's width because sidebarRow() puts the same rowInset on
        // each side.
        return {static_cast<int>(SettingsSidebar::sidebarWidth) - 2 * rowInset,
                fontMetrics().height() + 2 * rowPaddingY};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (section_ == *sidebar_.selection) {
            QColor accent = palette().color(QPalette::Highlight);
            accent.setAlphaF(static_cast<float>(SettingsSidebar::selectedRowOpacity));
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), highlightRadius, highlightRadius);
            painter.fillPath(path, accent);
        }
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect icon(rowPaddingX, 0, iconWidth, height());
        // The symbol is a square that fits both the icon column and the text height: at a font
        // height of 15 its side is 15, at 24 it stays at 18.
        const double side = std::min<double>(icon.width(), fontMetrics().height());
        // QRect::center() rounds down: for x 10 and width 18 it gives 18 while the middle is 19,
        // hence the + 1.
        painter.drawPixmap(
            QPointF(icon.center().x() + 1 - side / 2, icon.center().y() + 1 - side / 2),
            symbolPixmap(icon_, side, palette().color(QPalette::WindowText), devicePixelRatioF()));
        // icon.right() is the last pixel of the icon, 27, so the title starts at 35 and ends
        // rowPaddingX short of the row's right edge.
        const QRect title(icon.right() + iconGap, 0, width() - icon.right() - iconGap - rowPaddingX,
                          height());
        painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, title.width()));
    }

private:
    SettingsSidebar& sidebar_;
    SettingsSection section_;
    std::string_view icon_;
};

} // namespace

QHBoxLayout* SettingsSidebarWidget::sidebarRow(SettingsSidebar& sidebar, const SettingsSidebar::Row& row) {
    auto* inset = new QHBoxLayout;
    inset->setContentsMargins(rowInset, 0, rowInset, 0);
    // Neither the button nor the layout has a parent yet; both get an owner when the caller adds
    // the layout to a column installed on a widget.
    inset->addWidget(new SidebarRow(sidebar, row));
    return inset;
}

SettingsSidebarWidget::SettingsSidebarWidget(SettingsSidebar& sidebar) {
    setObjectName(QStringLiteral("SettingsSidebar"));
    setFixedWidth(static_cast<int>(SettingsSidebar::sidebarWidth));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* header = settings::headlineLabel(settings::text(SettingsSidebar::header));
    header->setContentsMargins(12, 12, 12, 8);
    column->addWidget(header);
    for (const auto& row : sidebar.rows()) {
        column->addLayout(sidebarRow(sidebar, row));
    }
    column->addStretch(1);
    // The handler ignores the new value, since the rows read the selection themselves.
    selection_ = sidebar.selection.sink([this](const SettingsSection&) { update(); });
}

} // namespace korvane
