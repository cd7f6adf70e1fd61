/*
 * Builds the page once from the model's values and forwards each switch and link button to the
 * model. The launch-at-login switch also listens to the model, so it can change without a click;
 * the other two take their state at construction and then change by the user's hand. Version,
 * build and links are read once.
 */
#include "Views/Settings/GeneralSettingsPage.hpp"

#include "Views/LiteralText.hpp"
#include "Views/Settings/ContrastingControlStyle.hpp"
#include "Views/Settings/SettingsControls.hpp"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace korvane {
namespace {

// The state is set before the box is returned, so a caller that connects toggled afterwards does
// not write the initial value back to the model.
QCheckBox* toggle(const char* title, bool on) {
    auto* box = new QCheckBox(literalText(title));
    ContrastingControlStyle::apply(*box);
    box->setChecked(on);
    return box;
}

void valueRow(QVBoxLayout* rows, const char* title, const std::string& value) {
    auto* row = new QHBoxLayout;
    row->addWidget(settings::plainLabel(QString::fromUtf8(title)));
    row->addStretch(1);
    row->addWidget(settings::secondaryLabel(QString::fromStdString(value)));
    rows->addLayout(row);
}

} // namespace

GeneralSettingsPage::GeneralSettingsPage(GeneralSettingsView& model) : model_(model) {
    setObjectName(QStringLiteral("GeneralSettingsPage"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(settings::pageTitle(GeneralSettingsView::navigationTitle));

    QVBoxLayout* startup = nullptr;
    // formSection() hands back the layout for the section's rows through its second argument, so
    // startup can be used only after this call.
    column->addWidget(settings::formSection(QStringLiteral("Startup"), startup));
    launchAtLogin_ = toggle("Launch at Login", model_.launchAtLoginBinding().get());
    connect(launchAtLogin_, &QCheckBox::toggled, this,
            [this](bool on) { model_.launchAtLoginBinding().set(on); });
    startup->addWidget(launchAtLogin_);
    auto* menuBarIcon = toggle("Show Menu Bar Icon", model_.showMenuBarIcon());
    connect(menuBarIcon, &QCheckBox::toggled, this, [this](bool on) { model_.setShowMenuBarIcon(on); });
    startup->addWidget(menuBarIcon);

    QVBoxLayout* systemDock = nullptr;
    column->addWidget(settings::formSection(QStringLiteral("macOS Dock"), systemDock));
    auto* previews = toggle("Live previews on macOS Dock", model_.enableNativeDockPreviews());
    connect(previews, &QCheckBox::toggled, this, [this](bool on) { model_.setEnableNativeDockPreviews(on); });
    systemDock->addWidget(previews);

    QVBoxLayout* about = nullptr;
    column->addWidget(settings::formSection(QStringLiteral("About"), about));
    valueRow(about, "Version", model_.appVersion());
    valueRow(about, "Build", model_.buildNumber());
    for (const auto& link : model_.links()) {
        auto* button = new QPushButton(literalText(link.title));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(QString::fromStdString(link.url.absoluteString()));
        // The link is captured by value: the loop's reference is gone by the time the button is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, link] { model_.openLink(link); });
        about->addWidget(button, 0, Qt::AlignLeft);
    }
    column->addStretch(1);

    // Every assignment, equal or not: a refused login-item change is announced with the old value,
    // and the switch goes back to it.
    launchSubscription_ = model_.launchAtLogin.sink([this](const bool& on) {
        // setChecked() emits toggled when the state changes, which would send the model's own
        // value back to it as if the user had clicked.
        const QSignalBlocker blocker(launchAtLogin_);
        launchAtLogin_->setChecked(on);
    });
}

} // namespace korvane
