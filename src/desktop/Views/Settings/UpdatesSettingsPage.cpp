/*
 * Draws the updates model as one form section and builds that section anew whenever the status,
 * the checking flag or the release changes. rebuild() reads everything from the model each time,
 * and the buttons call back into the model or the workspace. Both are held by reference, so no
 * redraw or click may come after they are gone.
 */
#include "Views/Settings/UpdatesSettingsPage.hpp"

#include "Views/FreshBody.hpp"
#include "Views/LiteralText.hpp"
#include "Views/Settings/SettingsControls.hpp"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

UpdatesSettingsPage::UpdatesSettingsPage(UpdatesSettingsView& model, Workspace& workspace)
    : model_(model), workspace_(workspace) {
    setObjectName(QStringLiteral("UpdatesSettingsPage"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(settings::pageTitle(UpdatesSettingsView::navigationTitle));
    QVBoxLayout* rows = nullptr;
    column->addWidget(settings::formSection(settings::text(UpdatesSettingsView::navigationTitle), rows));
    // formSection() hands back the layout for the rows through its second argument; rebuild()
    // works in it, so it is stored before the first call.
    section_ = rows;
    column->addStretch(1);
    // Each published change redraws; the page is small.
    const auto redraw = [this](const auto&) { rebuild(); };
    subscriptions_.push_back(model_.status.sinkChanges(redraw));
    subscriptions_.push_back(model_.isChecking.sinkChanges(redraw));
    subscriptions_.push_back(model_.release.sinkChanges(redraw));
    // Draws the initial state; later states arrive through the subscriptions.
    rebuild();
}

void UpdatesSettingsPage::rebuild() {
    QVBoxLayout* body = freshBody(section_, body_);
    body->setSpacing(8);
    auto* installed = new QHBoxLayout;
    installed->addWidget(new QLabel(QStringLiteral("Installed")));
    installed->addStretch(1);
    installed->addWidget(settings::secondaryLabel(QString::fromStdString(model_.currentVersion())));
    body->addLayout(installed);
    QLabel* status = settings::secondaryLabel(QString::fromStdString(*model_.status));
    status->setObjectName(QStringLiteral("UpdatesStatus"));
    body->addWidget(status);
    // The release is dereferenced below without a check of its own, so showsRelease() may be true
    // only while there is one.
    if (model_.showsRelease()) {
        auto* notes = new QLabel(QString::fromStdString((*model_.release)->notes));
        notes->setWordWrap(true);
        // Keeps QLabel from detecting markup in the notes and rendering it.
        notes->setTextFormat(Qt::PlainText);
        body->addWidget(notes);
        if (const auto title = model_.downloadTitle()) {
            auto* download = new QPushButton(literalText(*title));
            download->setDefault(true);
            // A title must imply a download address, as this dereference relies on it. The click
            // works on a copy and need not read the release again.
            const Url url = *(*model_.release)->downloadURL;
            connect(download, &QPushButton::clicked, this, [this, url] { workspace_.openUrl(url); });
            body->addWidget(download, 0, Qt::AlignLeft);
        }
    }
    auto* check = new QPushButton(literalText(model_.checkButtonTitle()));
    check->setObjectName(QStringLiteral("UpdatesCheck"));
    check->setEnabled(model_.checkButtonEnabled());
    connect(check, &QPushButton::clicked, this, [this] { model_.checkAgain(); });
    body->addWidget(check, 0, Qt::AlignLeft);
}

} // namespace korvane
