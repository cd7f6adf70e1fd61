/*
 * Lays out the sidebar, a divider and a detail pane side by side, and swaps the pane's widget
 * whenever the view announces another page. detailContent() does the swap: it deletes the old page
 * widget, looks at which model the view's variant holds and builds the matching page on it. The
 * models belong to the view, so a page widget must not touch its model once the page has changed.
 * The constructor fills the pane once and only then subscribes.
 */
#include "Views/Settings/SettingsWindow.hpp"

#include "Views/Settings/DocksSettingsPage.hpp"
#include "Views/Settings/GeneralSettingsPage.hpp"
#include "Views/Settings/HotkeysSettingsPage.hpp"
#include "Views/Settings/PresetsSettingsPage.hpp"
#include "Views/Settings/RurudeDezeSettingsPage.hpp"
#include "Views/Settings/SettingsControls.hpp"
#include "Views/Settings/SettingsSidebarWidget.hpp"
#include "Views/Settings/UpdatesSettingsPage.hpp"

#include <QFrame>
#include <QHBoxLayout>

namespace korvane {
namespace {

// Inherits from every lambda and merges their call operators into one overload set, so std::visit
// picks the lambda by the type the variant holds. An alternative without a matching lambda does
// not compile.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// Spelled out: clang before 17 does not deduce an aggregate's template arguments by itself.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

SettingsWindow::SettingsWindow(std::shared_ptr<SettingsView> view, X11Connection* x)
    : QWidget(nullptr, Qt::Window), view_(std::move(view)), x_(x) {
    setObjectName(QStringLiteral("SettingsWindow"));
    setWindowTitle(QString::fromUtf8(SettingsView::windowTitle));
    setMinimumSize(static_cast<int>(SettingsSidebar::minimumWidth),
                   static_cast<int>(SettingsSidebar::minimumHeight));
    resize(static_cast<int>(SettingsView::windowWidth), static_cast<int>(SettingsView::windowHeight));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar());
    row->addWidget(settings::divider(QFrame::VLine));
    detail_ = new QVBoxLayout;
    detail_->setContentsMargins(0, 0, 0, 0);
    // The stretch factor gives the pane the extra width; the sidebar's own width is fixed.
    row->addLayout(detail_, 1);
    // Needs detail_ in place, because the new page is added to it.
    detailContent();
    pageSubscription_ = view_->observePage([this] { detailContent(); });
}

SettingsWindow::~SettingsWindow() {
    // Without this the members would go first, view_ perhaps as the last owner of the models, and
    // the page only afterwards, when ~QWidget deletes the child widgets.
    delete page_.data();
}

QWidget* SettingsWindow::sidebar() {
    return new SettingsSidebarWidget(view_->sidebar());
}

// page_ is a QPointer, so on the first run it is null and the delete does nothing. Deleting a page
// also takes it out of detail_, which keeps the pane at one page.
void SettingsWindow::detailContent() {
    // The old page's model is gone already: its widgets go at once, before any of their
    // subscriptions could reach it.
    delete page_.data();
    const SettingsView::Environment& environment = view_->environment();
    // With no model in the variant a blank widget stands in, so page_ is set in every case. The
    // other branches dereference the unique_ptr, which must not be null; ownership stays with the
    // view.
    QWidget* page =
        std::visit(Overloaded{
                       [](std::monostate&) -> QWidget* { return new QWidget; },
                       [](std::unique_ptr<GeneralSettingsView>& model) -> QWidget* {
                           return new GeneralSettingsPage(*model);
                       },
                       [&](std::unique_ptr<DocksSettingsView>& model) -> QWidget* {
                           return new DocksSettingsPage(*model, environment.registry.screenMonitor());
                       },
                       [&](std::unique_ptr<PresetsSettingsView>& model) -> QWidget* {
                           return new PresetsSettingsPage(*model, environment.registry);
                       },
                       [&](std::unique_ptr<HotkeysSettingsView>& model) -> QWidget* {
                           return new HotkeysSettingsPage(*model, environment.registry);
                       },
                       [](std::unique_ptr<RurudeDezeSettingsView>& model) -> QWidget* {
                           return new RurudeDezeSettingsPage(*model);
                       },
                       [&](std::unique_ptr<UpdatesSettingsView>& model) -> QWidget* {
                           return new UpdatesSettingsPage(*model, environment.workspace);
                       },
                   },
                   view_->page());
    page_ = page;
    detail_->addWidget(page);
}

} // namespace korvane
