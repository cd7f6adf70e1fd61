/*
 * Lays out the presets page in two columns and keeps it in step with its model. List choices and
 * button clicks only call the model; the page redraws from the model in refresh(), both when its
 * observer runs and once at construction. The rows are rebuilt on each pass, while the detail
 * column is replaced only when a different preset is being edited, which shown_ remembers.
 */
#include "Views/Settings/PresetsSettingsPage.hpp"

#include "Platform/SymbolName.hpp"
#include "Views/FreshBody.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/Settings/PresetEditorWidget.hpp"
#include "Views/Settings/SettingsControls.hpp"
#include "Views/SymbolGlyph.hpp"
#include "Views/TextStyleFont.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {
namespace {

// The button carries no text, so the accessible name is what a screen reader can announce. It has
// no parent yet; the layout it is added to takes care of that.
QToolButton* barButton(const char* symbol, std::string_view name) {
    auto* button = new QToolButton;
    setFollowingSymbolIcon(*button, symbol, buttonTextColor);
    button->setAccessibleName(settings::text(name));
    button->setAutoRaise(true);
    return button;
}

} // namespace

PresetsSettingsPage::PresetsSettingsPage(PresetsSettingsView& model, DockRegistry& registry)
    : model_(model), registry_(registry) {
    setObjectName(QStringLiteral("PresetsSettingsPage"));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    settings::titledEdgeToEdgePage(this, PresetsSettingsView::navigationTitle)->addLayout(row, 1);

    auto* listColumn = new QVBoxLayout;
    // The rows are fetched again and the index is checked against them: with three rows, 0 to 2
    // give an id, while -1 (nothing selected) or 3 clears the selection.
    list_ = settings::choiceList([this](int index) {
        const auto rows = model_.rows();
        model_.selectPreset(index >= 0 && static_cast<std::size_t>(index) < rows.size()
                                ? std::optional<Uuid>(rows[static_cast<std::size_t>(index)].id)
                                : std::nullopt);
    });
    list_->setObjectName(QStringLiteral("PresetList"));
    list_->setFixedWidth(static_cast<int>(PresetsSettingsView::listWidth));
    listColumn->addWidget(list_, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    auto* add = barButton(namedSymbol("plus"), PresetsSettingsView::addAccessibilityLabel);
    add->setObjectName(QStringLiteral("PresetAdd"));
    connect(add, &QToolButton::clicked, this, [this] { model_.addPreset(); });
    bar->addWidget(add);
    remove_ = barButton(namedSymbol("minus"), PresetsSettingsView::removeAccessibilityLabel);
    remove_->setObjectName(QStringLiteral("PresetRemove"));
    connect(remove_, &QToolButton::clicked, this, [this] { model_.removeSelected(); });
    bar->addWidget(remove_);
    bar->addStretch(1);
    listColumn->addLayout(bar);
    row->addLayout(listColumn);

    row->addWidget(settings::divider(QFrame::VLine));
    detail_ = new QVBoxLayout;
    row->addLayout(detail_, 1);

    // Comes last because refresh() writes through list_, remove_ and detail_, which must exist by
    // then. The direct call fills the page without waiting for a change in the model.
    subscription_ = model_.observe([this] { refresh(); });
    refresh();
}

void PresetsSettingsPage::refresh() {
    const auto rows = model_.rows();
    {
        // Clearing and refilling would otherwise emit selection changes, and the list's callback
        // would pass them to the model as the user's choice. The same blocking silences the
        // marking done by choiceList, hence the explicit markSelectedRow() below.
        const QSignalBlocker blocker(list_);
        list_->clear();
        int selected = -1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& entry = rows[i];
            settings::addListRow(list_,
                                 settings::listRow(QString::fromStdString(entry.name),
                                                   QString::fromStdString(entry.subtitle), entry.icon,
                                                   static_cast<int>(PresetsSettingsView::rowSymbolWidth)));
            if (model_.selectedPresetID() == entry.id) {
                selected = static_cast<int>(i);
            }
        }
        list_->setCurrentRow(selected);
        settings::markSelectedRow(list_);
    }
    remove_->setEnabled(model_.canRemove());

    // The editor is made anew only for another preset; edits of the same one redraw in place.
    PresetEditorView* editor = model_.editor();
    const std::optional<Uuid> showing =
        editor != nullptr ? std::optional<Uuid>(editor->presetID()) : std::nullopt;
    // On the first pass shown_ is unset, so even "no preset" gets drawn; on the next pass with
    // still no preset both sides hold an empty inner value and the detail stays as it is.
    if (shown_.has_value() && *shown_ == showing) {
        return;
    }
    shown_ = showing;
    QVBoxLayout* body = freshBody(detail_, detailBody_);
    if (editor != nullptr) {
        body->addWidget(new PresetEditorWidget(*editor, registry_));
    } else if (const auto placeholder = model_.placeholder()) {
        // With neither an editor nor a placeholder the new body stays empty.
        body->addWidget(settings::placeholder(*placeholder));
    }
}

} // namespace korvane
