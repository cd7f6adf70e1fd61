/*
 * Builds a fixed selector bar over a pane whose content follows the model. Clicks and picker
 * choices go to the model, and its notifications come back through refresh(), which rewrites the
 * picker and the remove button and then calls editorPane(). That method compares the model's
 * editor and placeholder with what shown_ and shownPlaceholder_ recorded last, and rebuilds the
 * pane only on a difference.
 */
#include "Views/Settings/DocksSettingsPage.hpp"

#include "Platform/SymbolName.hpp"
#include "Views/ElidedComboBox.hpp"
#include "Views/FreshBody.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/Settings/DockEditorWidget.hpp"
#include "Views/Settings/SettingsControls.hpp"
#include "Views/SymbolGlyph.hpp"
#include "Views/TextStyleFont.hpp"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {
namespace {

// The picker with its label, in points.
constexpr int pickerWidth = 200;

QToolButton* barButton(const char* symbol, std::string_view tooltip) {
    auto* button = new QToolButton;
    setFollowingSymbolIcon(*button, symbol, buttonTextColor);
    button->setToolTip(settings::text(tooltip));
    // A button that shows only a symbol is named by its tooltip for assistive technologies.
    button->setAccessibleName(settings::text(tooltip));
    return button;
}

} // namespace

DocksSettingsPage::DocksSettingsPage(DocksSettingsView& model, const ScreenMonitor& screens)
    : model_(model), screens_(screens) {
    setObjectName(QStringLiteral("DocksSettingsPage"));
    QVBoxLayout* column = settings::titledEdgeToEdgePage(this, DocksSettingsView::navigationTitle);
    column->addWidget(dockSelector());
    column->addWidget(settings::divider(QFrame::HLine));
    pane_ = new QVBoxLayout;
    column->addLayout(pane_, 1);

    // refresh() uses picker_, remove_ and pane_, which have no value until the lines above set
    // them, so it must not run any earlier.
    subscription_ = model_.observe([this] { refresh(); });
    refresh();
}

QWidget* DocksSettingsPage::dockSelector() {
    auto* barWidget = new QWidget;
    barWidget->setAutoFillBackground(true);
    barWidget->setBackgroundRole(QPalette::Window);
    auto* bar = new QHBoxLayout(barWidget);
    bar->setContentsMargins(20, 12, 20, 12);
    bar->setSpacing(12);
    auto* labelled = new QWidget;
    labelled->setFixedWidth(pickerWidth);
    auto* labelledRow = new QHBoxLayout(labelled);
    labelledRow->setContentsMargins(0, 0, 0, 0);
    labelledRow->addWidget(new QLabel(settings::text(DocksSettingsView::pickerTitle)));
    picker_ = new ElidedComboBox;
    picker_->setObjectName(QStringLiteral("DockPicker"));
    picker_->setAccessibleName(settings::text(DocksSettingsView::pickerTitle));
    // activated is emitted for a choice by the user and not for setCurrentIndex(), so refresh()
    // does not select a dock by filling the picker.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        // The choices are read again at the time of the click, and the index is checked against
        // them: with two choices, 0 and 1 pass while -1 and 2 are ignored.
        const auto choices = model_.dockChoices();
        if (index >= 0 && static_cast<std::size_t>(index) < choices.size()) {
            model_.selectDock(choices[static_cast<std::size_t>(index)].id);
        }
    });
    labelledRow->addWidget(picker_, 1);
    bar->addWidget(labelled);
    auto* add = barButton(namedSymbol("plus"), DocksSettingsView::addTooltip);
    add->setObjectName(QStringLiteral("DockAdd"));
    connect(add, &QToolButton::clicked, this, [this] { model_.addDock(); });
    bar->addWidget(add);
    remove_ = barButton(namedSymbol("minus"), DocksSettingsView::removeTooltip);
    remove_->setObjectName(QStringLiteral("DockRemove"));
    connect(remove_, &QToolButton::clicked, this, [this] { model_.removeSelected(); });
    bar->addWidget(remove_);
    bar->addStretch(1);
    return barWidget;
}

void DocksSettingsPage::refresh() {
    {
        // Clearing and refilling moves the current index several times; the blocker keeps these
        // passing states from the picker's listeners.
        const QSignalBlocker blocker(picker_);
        picker_->clear();
        for (const auto& choice : model_.dockChoices()) {
            picker_->addItem(QString::fromStdString(choice.name));
        }
        const auto selected = model_.pickerSelection();
        // Without a selection the index must be set to -1, because a combo box makes the first
        // item added to an empty list current by itself.
        picker_->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
    }
    remove_->setEnabled(model_.canRemove());
    editorPane();
}

void DocksSettingsPage::editorPane() {
    // The editor is made anew only for another dock; edits of the same one redraw in place.
    DockEditorView* editor = model_.editor();
    const std::optional<Uuid> showing =
        editor != nullptr ? std::optional<Uuid>(editor->dockID()) : std::nullopt;
    const auto placeholder = model_.placeholder();
    // On the first call the outer optional is unset, so the pane is built even when no dock is
    // selected. Later, the same dock returns here whatever the placeholder is, while two calls
    // without a dock must also agree on the placeholder.
    if (shown_.has_value() && *shown_ == showing && (editor != nullptr || shownPlaceholder_ == placeholder)) {
        return;
    }
    shown_ = showing;
    shownPlaceholder_ = placeholder;
    QVBoxLayout* body = freshBody(pane_, paneBody_);
    // With neither an editor nor a placeholder the new body stays empty.
    if (editor != nullptr) {
        body->addWidget(new DockEditorWidget(*editor, screens_));
    } else if (placeholder) {
        body->addWidget(settings::placeholder(*placeholder));
    }
}

} // namespace korvane
