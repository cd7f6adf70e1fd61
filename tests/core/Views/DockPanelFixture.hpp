#pragma once

#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "SimDockPanel.hpp"
#include "SimulatedMac.hpp"
#include "Views/DockBarState.hpp"
#include "Views/DockPanelPresentation.hpp"
#include "Views/DockPanelServices.hpp"
#include "Views/DockPreviewPresenter.hpp"
#include "Views/DorezOrozView.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane::testing {

// Remembers what the bar asked of the window previews.
class RecordingPreviewPresenter : public DockPreviewPresenter {
public:
    struct Shown {
        DockItem item;
        Rect anchor;
        DockEdge edge;
    };
    void showDorezOroz(const DockItem& item, const Rect& anchorRect, DockEdge edge) override {
        shown.push_back({item, anchorRect, edge});
    }
    void showSystemDock(const DockItem& item, const Rect& iconRect) override {
        shownBesideSystemDock.push_back({item, iconRect, DockEdge::bottom});
    }
    void scheduleHide() override { ++hidesScheduled; }
    void hide() override { ++hides; }

    std::vector<Shown> shown;
    std::vector<Shown> shownBesideSystemDock;
    int hidesScheduled = 0;
    int hides = 0;
};

inline Url appURL(const std::string& name) {
    return Url::fileUrl("/Applications/" + name + ".app", true);
}

inline DockItem appItem(const std::string& name) {
    return DockItem(DockItem::Kind::app(appURL(name)), std::nullopt, std::nullopt);
}

inline RunningApplication runningApp(std::int32_t pid, const std::string& name) {
    RunningApplication app;
    app.processIdentifier = pid;
    app.bundleUrl = appURL(name);
    return app;
}

// One simulated Mac with everything a dock panel reads: the registry in a fresh data folder, the
// running applications, the system Dock's reader, a recording panel factory and previews, and
// the desktop's answers under the test's control. The display is 1440 × 900 with a 25-point menu
// bar: its visible frame is (0, 0, 1440, 875).
class DockPanelFixture : public ::testing::Test {
protected:
    SimulatedMac mac;
    ScreenMonitor screenMonitor{mac.screens(), mac.notificationCenter()};
    DockRegistry registry{screenMonitor, DockRegistry::appSupportURL(), mac.scheduler(),
                          mac.userDefaults().standard()};
    RunningAppsMonitor runningApps{mac.workspace(), mac.scheduler()};
    SystemDockReader systemDock{mac.distributedNotificationCenter(), mac.scheduler()};
    SimDockPanelFactory panels{mac.screens()};
    RecordingPreviewPresenter previews;
    DockPanelPresentation presentation{true};
    bool fullScreen = false;
    bool keepVisible = false;

    Screen screen() { return mac.screens().screens().front(); }
    Rect visible() { return screen().visibleFrame; }

    DockPanelServices services() {
        return {
            mac.scheduler(),
            mac.screens(),
            mac.pointer(),
            panels,
            previews,
            AppIconOverrideStore::shared(),
            {[this](const Screen&) { return fullScreen; }, [this](const Screen&) { return keepVisible; }}};
    }

    // The bar's view of `config` through these services, on `state` (a fresh one when not given).
    std::shared_ptr<DorezOrozView>
    barView(const DockConfiguration& config,
            std::shared_ptr<DockBarState> state = DockBarState::make(AppIconOverrideStore::shared())) {
        return std::make_shared<DorezOrozView>(
            config,
            DorezOrozView::Environment{registry, runningApps, systemDock, presentation,
                                       AppIconOverrideStore::shared(), previews, mac.scheduler()},
            std::move(state));
    }

    // A dock of three applications, added to the registry.
    DockConfiguration addDock(DockConfiguration::Parameters p = {}) {
        if (p.items.empty()) {
            p.items = {appItem("Mail"), appItem("Notes"), appItem("Safari")};
        }
        DockConfiguration dock(std::move(p));
        registry.addDock(dock);
        return dock;
    }

    const DockConfiguration& stored(const Uuid& id) {
        for (const auto& dock : *registry.docks) {
            if (dock.id() == id) {
                return dock;
            }
        }
        throw std::runtime_error("no such dock");
    }
};

} // namespace korvane::testing
