/*
 * Builds the preset form once and keeps it in step with the editor's draft. Input goes to the
 * editor through its setters, and the editor's notifications run refresh(), which writes the draft
 * into the existing fields with their signals blocked. The dock checkboxes are the exception to
 * the fixed form: a change of the registry's docks makes them anew in rebuildDockToggles(). Apply
 * is passed to the editor, and the widget itself stores no preset values.
 */
#include "Views/Settings/PresetEditorWidget.hpp"

#include "Views/ElidedCheckBox.hpp"
#include "Views/ElidedComboBox.hpp"
#include "Views/FreshBody.hpp"
#include "Views/LiteralText.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/Settings/ContrastingControlStyle.hpp"
#include "Views/Settings/HotkeyRecorderWidget.hpp"
#include "Views/Settings/SettingsControls.hpp"
#include "Views/SymbolGlyph.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace korvane {
namespace {

QLineEdit* lineEdit(const QString& label, QVBoxLayout* rows) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label));
    auto* edit = new QLineEdit;
    row->addWidget(edit, 1);
    rows->addLayout(row);
    return edit;
}

} // namespace

PresetEditorWidget::PresetEditorWidget(PresetEditorView& editor, DockRegistry& registry) : editor_(editor) {
    setObjectName(QStringLiteral("PresetEditor"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 0);
    header->addStretch(1);
    auto* apply = new QPushButton(literalText(PresetEditorView::applyTitle));
    apply->setObjectName(QStringLiteral("PresetApply"));
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, [this] { editor_.apply(); });
    header->addWidget(apply);
    outer->addLayout(header);

    auto* scroll = new QScrollArea;
    // The form takes the width of the scroll area, so the word-wrapped hints below wrap to the
    // visible width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    scroll->setWidget(form);
    outer->addWidget(scroll, 1);

    QVBoxLayout* identity = nullptr;
    column->addWidget(settings::formSection(settings::text(PresetEditorView::identitySection), identity));
    name_ = lineEdit(settings::text(PresetEditorView::nameLabel), identity);
    name_->setObjectName(QStringLiteral("PresetName"));
    // textEdited is emitted for the user's edits and not for setText(), so text written by
    // refresh() is not taken for input.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.setName(text.toStdString()); });
    auto* iconRow = new QHBoxLayout;
    iconRow->addWidget(new QLabel(settings::text(PresetEditorView::iconLabel)));
    icon_ = new ElidedComboBox;
    icon_->setAccessibleName(settings::text(PresetEditorView::iconLabel));
    for (const auto choice : PresetEditorView::iconChoices) {
        // The symbol's name is both the entry's text and its data; the icon painting, the choice
        // handler and refresh() all go by the data.
        icon_->addItem(settings::text(choice), settings::text(choice));
    }
    // The icons are drawn in colours of the palette, so they are made again for each entry when
    // the follower runs this. Active and disabled colours are both given, so a disabled picker has
    // matching icons.
    PaletteFollower::follow(*icon_, [this] {
        for (int i = 0; i < icon_->count(); ++i) {
            icon_->setItemIcon(i, symbolIcon(icon_->itemData(i).toString().toStdString(),
                                             icon_->palette().color(QPalette::Active, QPalette::Text),
                                             icon_->palette().color(QPalette::Disabled, QPalette::Text)));
        }
    });
    connect(icon_, &QComboBox::activated, this,
            [this](int index) { editor_.setIcon(icon_->itemData(index).toString().toStdString()); });
    iconRow->addWidget(icon_, 1);
    identity->addLayout(iconRow);

    QVBoxLayout* docks = nullptr;
    column->addWidget(settings::formSection(settings::text(PresetEditorView::docksSection), docks));
    // Kept for rebuildDockToggles(), which replaces the checkboxes in this section alone.
    docks_ = docks;

    QVBoxLayout* hotkey = nullptr;
    column->addWidget(settings::formSection(settings::text(PresetEditorView::hotkeySection), hotkey));
    recorder_ = new HotkeyRecorderWidget(editor_.recorder());
    hotkey->addWidget(recorder_);
    QLabel* hotkeyHint =
        settings::secondaryLabel(settings::text(PresetEditorView::hotkeyHint), TextStyle::caption);
    hotkeyHint->setWordWrap(true);
    hotkey->addWidget(hotkeyHint);

    QVBoxLayout* focus = nullptr;
    column->addWidget(settings::formSection(settings::text(PresetEditorView::focusSection), focus));
    focus->setSpacing(4);
    QLabel* focusLabel = settings::plainLabel(settings::text(PresetEditorView::focusLabel));
    focusLabel->setWordWrap(true);
    focus->addWidget(focusLabel);
    focus_ = new QLineEdit;
    focus->addWidget(focus_);
    connect(focus_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.setFocusModeText(text.toStdString()); });
    QLabel* hint = settings::secondaryLabel(settings::text(PresetEditorView::focusHint), TextStyle::caption);
    hint->setWordWrap(true);
    focus->addWidget(hint);
    column->addStretch(1);

    subscriptions_.push_back(editor_.observe([this] { refresh(); }));
    subscriptions_.push_back(registry.docks.sinkChanges([this](const auto&) { rebuildDockToggles(); }));
    // The checkboxes are built before the refresh, because refresh() searches docksBody_ for them.
    rebuildDockToggles();
    refresh();
}

void PresetEditorWidget::refresh() {
    const DockPreset& draft = editor_.draft();
    const QString name = QString::fromStdString(draft.name);
    // setText() moves the cursor to the end and drops the undo history, so a field that already
    // shows the draft's text is left alone. Otherwise typing in the middle of a name could throw
    // the cursor to its end when the edit comes back from the editor.
    if (name_->text() != name) {
        const QSignalBlocker blocker(name_);
        name_->setText(name);
    }
    {
        // A stored symbol that is not among the choices marks no entry.
        const QSignalBlocker blocker(icon_);
        icon_->setCurrentIndex(icon_->findData(QString::fromStdString(draft.icon)));
    }
    const QString focus = QString::fromStdString(editor_.focusModeText());
    // The same guard as for the name: only a differing text is written, so the cursor stays put
    // while the user types.
    if (focus_->text() != focus) {
        const QSignalBlocker blocker(focus_);
        focus_->setText(focus);
    }
    // The boxes are updated in place and not made anew, so one whose own click led here stays
    // alive while its signal is being handled.
    for (auto* toggle : docksBody_->findChildren<QCheckBox*>()) {
        // Without the blocker, setChecked() would emit toggled and call setDockAssociated() from
        // within the refresh.
        const QSignalBlocker blocker(toggle);
        // Each box is matched by the id stored on it and not by its position. If the id does not
        // parse, or the editor lists no such dock, the box keeps its state.
        const auto id = Uuid::parse(toggle->property("dockID").toString().toStdString());
        for (const auto& entry : editor_.dockToggles()) {
            if (id && entry.id == *id) {
                toggle->setChecked(entry.isOn);
            }
        }
    }
    recorder_->refresh();
}

// Fills a fresh body with one checkbox for each entry of the editor's dockToggles(), taking its
// state from there, so no separate refresh() is needed after a change of the docks.
void PresetEditorWidget::rebuildDockToggles() {
    QVBoxLayout* body = freshBody(docks_, docksBody_);
    for (const auto& entry : editor_.dockToggles()) {
        // A long name is cut, so that the editor never needs to scroll sideways.
        auto* toggle = new ElidedCheckBox(QString::fromStdString(entry.name));
        ContrastingControlStyle::apply(*toggle);
        // Set before the connection below, so that the initial state is not reported to the editor
        // as a change.
        toggle->setChecked(entry.isOn);
        // The id is stored as text in the property, the form from which refresh() parses it back
        // to find the matching entry.
        toggle->setProperty("dockID", QString::fromStdString(entry.id.uuidString()));
        // A copy for the handler, since entry is a reference that ends with this pass of the loop.
        const Uuid id = entry.id;
        connect(toggle, &QCheckBox::toggled, this,
                [this, id](bool on) { editor_.setDockAssociated(id, on); });
        body->addWidget(toggle);
    }
}

} // namespace korvane
