/*
 * Shows the saved layouts, the capture form and the outcome of the last restore, all read from one
 * core view. Edits and clicks are passed to that view, and refresh() writes its state back into
 * the widgets when the observer runs. During that pass refreshing_ keeps the list's own selection
 * signals from being taken for a user's choice. List row numbers are turned into layout ids
 * through shownRows_, so it has to change together with the list's items.
 */
#include "Views/Settings/RurudeDezeSettingsPage.hpp"

#include "Views/LiteralText.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/Settings/ContrastingControlStyle.hpp"
#include "Views/Settings/SettingsControls.hpp"
#include "Views/SymbolLabel.hpp"
#include "Views/TextStyleFont.hpp"

#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {
namespace {

using settings::text;

// A line's text and symbol in `name`, readable as text, also after the desktop switches scheme.
void setFollowingSystemTextColor(QWidget& widget, SystemColor::Name name) {
    // The name is captured by value because the function is kept and called after this one has
    // returned, each time with the palette to take the colour from.
    setFollowingTextColor(widget, [name](const QPalette& palette) { return systemTextColor(name, palette); });
}

} // namespace

RurudeDezeSettingsPage::RurudeDezeSettingsPage(RurudeDezeSettingsView& view, QWidget* parent)
    : QWidget(parent), view_(view) {
    setWindowTitle(text(RurudeDezeSettingsView::navigationTitle));
    // Has to run before the subscription and the first refresh(), which write through widget
    // pointers that are null until then.
    mainContent();
    subscription_ = view_.observe([this] { refresh(); });
    refresh();
}

RurudeDezeSettingsPage::~RurudeDezeSettingsPage() = default;

// The view is told at each show event, not just the first, so it hears again when the page returns
// after being hidden.
void RurudeDezeSettingsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    view_.appear();
}

void RurudeDezeSettingsPage::mainContent() {
    // The list of layouts with its bar at the bottom.
    auto* listColumn = new QWidget;
    listColumn->setFixedWidth(static_cast<int>(RurudeDezeSettingsView::listWidth));
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    list_ = settings::choiceList([this](int row) {
        // Refilling the list drops its selection and sets it again, and each change lands here.
        // Without this test a refresh would send the view a passing "nothing selected".
        if (refreshing_) {
            return;
        }
        // The row is looked up in the rows on display, not in fresh ones from the view, so the id
        // is that of the row the user sees. With two rows, 1 gives the second layout's id and -1
        // gives no selection.
        view_.selectLayout(row >= 0 && static_cast<std::size_t>(row) < shownRows_.size()
                               ? std::optional<Uuid>(shownRows_[static_cast<std::size_t>(row)].id)
                               : std::nullopt);
    });
    list_->setObjectName(QStringLiteral("LayoutList"));
    list_->setFrameShape(QFrame::NoFrame);
    listLayout->addWidget(list_, 1);
    listLayout->addWidget(settings::divider(QFrame::HLine));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    deleteButton_ = new QToolButton;
    setFollowingSymbolIcon(*deleteButton_, RurudeDezeSettingsView::deleteSymbol, [](const QPalette& palette) {
        return systemSymbolColor(RurudeDezeSettingsView::destructiveColor, palette);
    });
    deleteButton_->setAutoRaise(true);
    deleteButton_->setAccessibleName(QStringLiteral("Delete"));
    deleteButton_->setObjectName(QStringLiteral("LayoutDelete"));
    restoreButton_ = new QPushButton(literalText(RurudeDezeSettingsView::restoreButtonTitle));
    restoreButton_->setObjectName(QStringLiteral("LayoutRestore"));
    bar->addWidget(deleteButton_);
    bar->addStretch(1);
    bar->addWidget(restoreButton_);
    listLayout->addLayout(bar);

    // The form: capture, then the last restore.
    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    auto* capture = new QGroupBox(literalText(RurudeDezeSettingsView::captureSectionTitle));
    auto* captureLayout = new QVBoxLayout(capture);
    nameField_ = new QLineEdit;
    nameField_->setPlaceholderText(text(RurudeDezeSettingsView::namePlaceholder));
    ContrastingControlStyle::apply(*nameField_);
    captureButton_ = new QPushButton(literalText(RurudeDezeSettingsView::captureButtonTitle));
    captureButton_->setDefault(true);
    captureNotice_ = settings::secondaryLabel({}, RurudeDezeSettingsView::captureNoticeStyle);
    captureNotice_->setWordWrap(true);
    captureLayout->addWidget(nameField_);
    captureLayout->addWidget(captureButton_, 0, Qt::AlignLeft);
    captureLayout->addWidget(captureNotice_);
    lastRestore_ = new QGroupBox(literalText(RurudeDezeSettingsView::lastRestoreSectionTitle));
    auto* restoreLayout = new QVBoxLayout(lastRestore_);
    // One side for the three summary symbols, as tall as a line in the page's font, so they line
    // up with each other.
    const double lineSymbolSide = QFontMetricsF(font()).height();
    restoredLine_ = new SymbolLabel(RurudeDezeSettingsView::restoredSymbol, lineSymbolSide);
    setFollowingSystemTextColor(*restoredLine_, RurudeDezeSettingsView::restoredColor);
    skippedLine_ = new SymbolLabel(RurudeDezeSettingsView::skippedSymbol, lineSymbolSide);
    setSecondaryStyle(*skippedLine_);
    failedLine_ = new SymbolLabel(RurudeDezeSettingsView::failedSymbol, lineSymbolSide);
    setFollowingSystemTextColor(*failedLine_, RurudeDezeSettingsView::destructiveColor);
    restoreLayout->addWidget(restoredLine_);
    restoreLayout->addWidget(skippedLine_);
    restoreLayout->addWidget(failedLine_);
    formLayout->addWidget(capture);
    formLayout->addWidget(lastRestore_);
    formLayout->addStretch(1);

    auto* page = new QHBoxLayout;
    page->setSpacing(0);
    // Installs the page's own layout, and a widget can have only one, so mainContent() must run
    // just once. The list column keeps its fixed width and the form, with stretch 1, takes the
    // rest.
    settings::titledEdgeToEdgePage(this, RurudeDezeSettingsView::navigationTitle)->addLayout(page, 1);
    page->addWidget(listColumn);
    page->addWidget(settings::divider(QFrame::VLine));
    page->addWidget(form, 1);

    // textEdited is emitted for the user's typing but not for setText(), so the name written back
    // by refresh() does not come round to the view again. The connections made here end with their
    // senders, which are child widgets of this page.
    QObject::connect(nameField_, &QLineEdit::textEdited,
                     [this](const QString& name) { view_.setLayoutName(name.toStdString()); });
    QObject::connect(nameField_, &QLineEdit::returnPressed, [this] { view_.capture(); });
    QObject::connect(captureButton_, &QPushButton::clicked, [this] { view_.capture(); });
    QObject::connect(restoreButton_, &QPushButton::clicked, [this] { view_.restoreSelected(); });
    QObject::connect(deleteButton_, &QToolButton::clicked, [this] { view_.deleteSelected(); });
}

void RurudeDezeSettingsPage::refreshList() {
    auto rows = view_.rows();
    // The page changes with every key typed into the name field: only new layouts make new rows,
    // so the list keeps where it was scrolled to.
    if (rows != shownRows_) {
        // Read before clear(), which empties the list and takes the scroll position with it.
        const int scrolled = list_->verticalScrollBar()->value();
        list_->clear();
        for (const auto& row : rows) {
            settings::addListRow(list_, settings::listRow(QString::fromStdString(row.name),
                                                          QString::fromStdString(row.caption)));
        }
        // Must come before selectShownRow(), which searches shownRows_; after the move the local
        // rows are not used again.
        shownRows_ = std::move(rows);
        selectShownRow();
        // Lays the new rows out now, so the scroll bar has their range before it is put back.
        list_->doItemsLayout();
        // Put back after the selection, since making a row current can scroll the list. The scroll
        // bar limits the value to its range: a saved 120 becomes 80 if the shorter list ends
        // there.
        list_->verticalScrollBar()->setValue(scrolled);
    } else {
        // The same rows can still come with another selected layout.
        selectShownRow();
    }
    // Done here as well because the list signals only a real change of selection; marking rows a
    // second time leaves them as they are.
    settings::markSelectedRow(list_);
}

void RurudeDezeSettingsPage::selectShownRow() {
    const auto found = std::find_if(shownRows_.begin(), shownRows_.end(),
                                    [this](const auto& row) { return view_.selectedLayoutID() == row.id; });
    // The distance from the start is the row number: a match on the third entry gives 2. No match
    // gives -1, which leaves the list without a current row.
    const int selected = found != shownRows_.end() ? static_cast<int>(found - shownRows_.begin()) : -1;
    if (list_->currentRow() != selected) {
        list_->setCurrentRow(selected);
    }
}

void RurudeDezeSettingsPage::refresh() {
    // The flag covers the list alone. The writes below need no guard, as the name field reports
    // only typed edits and the buttons only clicks.
    refreshing_ = true;
    refreshList();
    refreshing_ = false;
    deleteButton_->setEnabled(view_.deleteEnabled());
    restoreButton_->setEnabled(view_.restoreEnabled());
    // setText() moves the cursor to the end, so it is skipped when the texts agree. Otherwise a
    // letter typed in the middle of a name would throw the cursor out of place, as each edit can
    // lead back here through the view.
    if (nameField_->text().toStdString() != view_.layoutName()) {
        nameField_->setText(QString::fromStdString(view_.layoutName()));
    }
    captureButton_->setEnabled(view_.captureEnabled());
    captureNotice_->setVisible(view_.captureNotice().has_value());
    captureNotice_->setText(QString::fromStdString(view_.captureNotice().value_or("")));
    const auto summary = view_.restoreSummary();
    lastRestore_->setVisible(summary.has_value());
    // Without a summary the whole group is hidden, so its lines may keep their old texts. With
    // one, the restored line is always part of it, while the skipped and failed lines show only if
    // they have a text.
    if (summary) {
        restoredLine_->setText(QString::fromStdString(summary->restored));
        skippedLine_->setVisible(summary->skipped.has_value());
        skippedLine_->setText(QString::fromStdString(summary->skipped.value_or("")));
        failedLine_->setVisible(summary->failed.has_value());
        failedLine_->setText(QString::fromStdString(summary->failed.value_or("")));
    }
}

} // namespace korvane
