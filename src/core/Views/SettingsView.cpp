#include "Views/SettingsView.hpp"

namespace korvane {

SettingsView::SettingsView(Environment environment, Section initialSection)
    : environment_(environment), sidebar_(initialSection) {
    // The sidebar announces only a change of section: the page shown keeps its state otherwise.
    selectionSubscription_ = sidebar_.selection.sink([this](const Section& section) { showPage(section); });
}

void SettingsView::showPage(Section section) {
    // The old page goes first, so that a recorder or a pending check never outlives its section.
    page_ = std::monostate{};
    const Environment& e = environment_;
    switch (section) {
    case Section::general: {
        auto page = std::make_unique<GeneralSettingsView>(
            GeneralSettingsView::Services{e.loginItems, e.defaults, e.notifications, e.bundle, e.workspace,
                                          e.accessibilityMonitor, e.screenCaptureMonitor});
        page->appear();
        page_ = std::move(page);
        break;
    }
    case Section::docks:
        page_ = std::make_unique<DocksSettingsView>(e.registry, e.loop, e.iconOverrides, e.dialogs);
        break;
    case Section::presets:
        page_ = std::make_unique<PresetsSettingsView>(e.registry, e.keyMonitors);
        break;
    case Section::hotkeys:
        page_ = std::make_unique<HotkeysSettingsView>(e.registry);
        break;
    case Section::rurudeDeze:
        page_ = std::make_unique<RurudeDezeSettingsView>(e.registry, e.snapManager, e.accessibilityMonitor,
                                                         e.notifications, e.loop);
        break;
    case Section::updates: {
        auto page = std::make_unique<UpdatesSettingsView>(e.http, e.bundle, e.loop);
        page->appear();
        page_ = std::move(page);
        break;
    }
    }
    pageChanged_.notify();
}

} // namespace korvane
