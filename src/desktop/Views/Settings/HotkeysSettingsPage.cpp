/*
 * Lists the presets' shortcuts above a fixed note. A change of the registry's presets calls
 * rebuild(), which throws no old row forward but fills a new body from the model's rows.
 */
#include "Views/Settings/HotkeysSettingsPage.hpp"

#include "Views/FreshBody.hpp"
#include "Views/Settings/SettingsControls.hpp"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvane {

HotkeysSettingsPage::HotkeysSettingsPage(const HotkeysSettingsView& model, DockRegistry& registry)
    : model_(model) {
    setObjectName(QStringLiteral("HotkeysSettingsPage"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(settings::pageTitle(HotkeysSettingsView::navigationTitle));
    QVBoxLayout* presets = nullptr;
    column->addWidget(
        settings::formSection(settings::text(HotkeysSettingsView::presetsSectionTitle), presets));
    // The list has a layout of its own inside the section, so rebuild() can replace its body
    // without touching the rest of the page.
    list_ = new QVBoxLayout;
    presets->addLayout(list_);
    QVBoxLayout* notes = nullptr;
    column->addWidget(settings::formSection(settings::text(HotkeysSettingsView::notesSectionTitle), notes));
    QLabel* note =
        settings::secondaryLabel(settings::text(HotkeysSettingsView::notesText), TextStyle::caption);
    note->setWordWrap(true);
    notes->addWidget(note);
    column->addStretch(1);
    // The presets passed in serve only as a signal, since rebuild() reads model_.rows(). The
    // subscription comes after list_ is set because rebuild() fills that layout.
    presets_ = registry.presets.sink([this](const std::vector<DockPreset>&) { rebuild(); });
}

void HotkeysSettingsPage::rebuild() {
    QVBoxLayout* body = freshBody(list_, body_);
    body->setSpacing(6);
    const auto rows = model_.rows();
    // Without rows, the body holds just the hint text, which a later rebuild replaces along with
    // the body.
    if (rows.empty()) {
        body->addWidget(settings::secondaryLabel(settings::text(HotkeysSettingsView::emptyText)));
        return;
    }
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->addWidget(settings::symbolLabel(row.icon, 20));
        line->addWidget(settings::plainLabel(QString::fromStdString(row.name)));
        line->addStretch(1);
        // The model decides whether the text counts as primary; both kinds of label then get the
        // same fixed-width font.
        QLabel* hotkey = row.hotkeyIsPrimary
                             ? settings::plainLabel(QString::fromStdString(row.hotkeyText))
                             : settings::secondaryLabel(QString::fromStdString(row.hotkeyText));
        hotkey->setFont(mono);
        line->addWidget(hotkey);
        body->addLayout(line);
    }
}

} // namespace korvane
