#pragma once

#include "EventLoopWait.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Utilities/DockEdgeLayout.hpp"
#include "Views/DockBarState.hpp"
#include "Views/DockBarWidget.hpp"
#include "Views/DockPanelPresentation.hpp"
#include "Views/DockPreviewPresenter.hpp"
#include "Views/DorezOrozView.hpp"

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <fstream>
#include <memory>
#include <string>

namespace korvane::test {

// The services a dock bar reads, on the desktop host, with a registry of its own in a fresh
// folder. Test fixtures of the bar widget derive from it.
class DockBarHarness {
protected:
    DockBarHarness()
        : registry_(screens_, data_.path().toStdString(), platform_.scheduler(),
                    platform_.userDefaults().standard()) {
        // The machine's own running applications (other tests' included) are not the bar's.
        runningApps_.runningBundleURLs = std::set<Url>{};
    }

    // The bar's view of `config` through these services, on the harness's bar state.
    std::shared_ptr<DorezOrozView> makeView(const DockConfiguration& config) {
        return std::make_shared<DorezOrozView>(
            config,
            DorezOrozView::Environment{registry_, runningApps_, systemDock_, presentation_,
                                       AppIconOverrideStore::shared(), previews_, platform_.scheduler()},
            state_);
    }

    // A desktop entry in the harness's folder for an application "Red" with a plain red icon,
    // written the first time it is asked for.
    const std::string& redApplicationEntry() {
        if (redEntry_.empty()) {
            QImage red(64, 64, QImage::Format_ARGB32);
            red.fill(Qt::red);
            const QString icon = data_.filePath("red.png");
            red.save(icon);
            redEntry_ = data_.filePath("red.desktop").toStdString();
            std::ofstream(redEntry_) << "[Desktop Entry]\nType=Application\nName=Red\nExec=true\nIcon="
                                     << icon.toStdString() << "\n";
            // Entries are read away from the loop; a dock shows it once read, as at a korvane's start.
            waitUntil(
                [&] { return platform_.workspace().applicationName(Url::fileUrl(redEntry_)) == "Red"; });
        }
        return redEntry_;
    }

    DesktopPlatform platform_;
    QTemporaryDir data_;
    ScreenMonitor screens_{platform_.screens(), platform_.notificationCenter()};
    DockRegistry registry_;
    RunningAppsMonitor runningApps_{platform_.workspace(), platform_.scheduler()};
    SystemDockReader systemDock_{platform_.distributedNotificationCenter(), platform_.scheduler()};
    DockPanelPresentation presentation_{true};
    NullDockPreviewPresenter previews_;
    std::shared_ptr<DockBarState> state_ = DockBarState::make(AppIconOverrideStore::shared());

private:
    std::string redEntry_;
};

// The harness with a bar widget in a plain host window, for the fixtures that draw a dock.
class DockBarHostHarness : protected DockBarHarness {
protected:
    // Shows `config` in the bar, the host window sized as the dock's panel would be.
    void showInBar(const DockConfiguration& config) {
        view_ = makeView(config);
        const Size size =
            DockEdgeLayout::panelSize(config, DorezOrozView::metrics(view_->displayRows(), config));
        host_.resize(static_cast<int>(size.width), static_cast<int>(size.height));
        bar_.setGeometry(host_.rect());
        bar_.setView(view_);
    }

    std::shared_ptr<DorezOrozView> view_;
    QWidget host_;
    DockBarWidget bar_{&host_, platform_.scheduler(), platform_.x11()};
};

} // namespace korvane::test
